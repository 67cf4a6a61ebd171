#include "setup/upgrade/TableRebuild.h"

#include <strings.h>
#include <cctype>
#include <vector>

#include "platform/database/DatabaseError.h"

namespace halcyra::setup::upgrade {
namespace {

using platform::database::Connection;
using platform::database::RaiseDatabaseError;

// The column definitions and table constraints between the outer parentheses of a
// CREATE TABLE statement, each with the text around it kept.
struct TableDefinition {
  std::string head;                // "CREATE TABLE X ("
  std::vector<std::string> parts;  // split at the top-level commas
  std::string tail;                // ")" and whatever follows it
};

// Index just past a quoted name or literal that starts at i.
std::size_t SkipQuoted(const std::string& text, std::size_t i) {
  const char close = text[i] == '[' ? ']' : text[i];
  for (std::size_t j = i + 1; j < text.size(); ++j) {
    if (text[j] != close) continue;
    // A doubled quote stands for itself (not in [names]).
    if (close != ']' && j + 1 < text.size() && text[j + 1] == close) {
      ++j;
      continue;
    }
    return j + 1;
  }
  return text.size();
}

bool IsQuote(char c) {
  return c == '\'' || c == '"' || c == '`' || c == '[';
}

TableDefinition Split(const std::string& sql, const std::string& table) {
  const auto open = sql.find('(');
  if (open == std::string::npos)
    RaiseDatabaseError("The definition of " + table + " has no columns");
  TableDefinition definition;
  definition.head = sql.substr(0, open + 1);
  int depth = 0;
  std::size_t start = open + 1;
  for (std::size_t i = open + 1; i < sql.size();) {
    const char c = sql[i];
    if (IsQuote(c)) {
      i = SkipQuoted(sql, i);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) {
      definition.parts.push_back(sql.substr(start, i - start));
      definition.tail = sql.substr(i);
      return definition;
    }
    if (c == ',' && depth == 0) {
      definition.parts.push_back(sql.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  RaiseDatabaseError("The definition of " + table + " is not closed");
}

// The name a column definition starts with, unquoted, and where the text after it
// begins.
std::string NameOf(const std::string& part, std::size_t& after) {
  std::size_t i = 0;
  while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
  if (i < part.size() && IsQuote(part[i])) {
    after = SkipQuoted(part, i);
    return part.substr(i + 1, after - i - 2);
  }
  std::size_t j = i;
  while (j < part.size() && (std::isalnum(static_cast<unsigned char>(part[j])) || part[j] == '_'))
    ++j;
  after = j;
  return part.substr(i, j - i);
}

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

bool IsTextType(const std::string& type) {
  static const char* const kTextTypes[] = {"VARCHAR", "CHAR", "TEXT",     "NVARCHAR", "NCHAR",
                                           "NTEXT",   "MEMO", "LONGTEXT", "LONGCHAR"};
  std::string word;
  for (char c : type) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    word += c;
  }
  for (const char* text_type : kTextTypes)
    if (strcasecmp(word.c_str(), text_type) == 0) return true;
  return false;
}

bool HasCollation(const std::string& constraints) {
  std::string upper;
  for (char c : constraints)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("COLLATE") != std::string::npos;
}

// Puts the legacy rename back however the rebuild ends: with it on, renaming the
// new table leaves the views that name the old one alone instead of checking them
// against a schema in which that table is momentarily missing.
class LegacyRename {
 public:
  explicit LegacyRename(Connection& connection) : connection_(connection) {
    connection_.ExecuteScript("PRAGMA legacy_alter_table = ON");
  }
  ~LegacyRename() {
    try {
      connection_.ExecuteScript("PRAGMA legacy_alter_table = OFF");
    } catch (...) {
    }
  }
  LegacyRename(const LegacyRename&) = delete;
  LegacyRename& operator=(const LegacyRename&) = delete;

 private:
  Connection& connection_;
};

}  // namespace

bool AlterColumnType(Connection& connection, const std::string& table, const std::string& column,
                     const std::string& type) {
  if (!connection.InTransaction()) RaiseDatabaseError("A table is only rebuilt in a transaction");
  std::string sql;
  {
    auto rows = connection.OpenRecordset(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
    if (rows.IsEOF()) RaiseDatabaseError("The table " + table + " does not exist");
    sql = rows.Field("sql");
  }
  std::vector<std::string> columns;
  std::string declared;
  bool found = false;
  {
    auto rows = connection.OpenRecordset("SELECT name, type FROM pragma_table_info(?)", {table});
    for (; !rows.IsEOF(); rows.MoveNext()) {
      columns.push_back(rows.Field("name"));
      if (strcasecmp(columns.back().c_str(), column.c_str()) == 0) {
        declared = rows.Field("type");
        found = true;
      }
    }
  }
  if (!found) RaiseDatabaseError("The column " + column + " of " + table + " does not exist");
  if (strcasecmp(declared.c_str(), type.c_str()) == 0) return false;

  TableDefinition definition = Split(sql, table);
  bool replaced = false;
  for (auto& part : definition.parts) {
    std::size_t after = 0;
    if (strcasecmp(NameOf(part, after).c_str(), column.c_str()) != 0) continue;
    std::size_t type_start = after;
    while (type_start < part.size() && std::isspace(static_cast<unsigned char>(part[type_start])))
      ++type_start;
    if (part.compare(type_start, declared.size(), declared) != 0)
      RaiseDatabaseError("The definition of " + table + "." + column + " could not be read");
    const std::string constraints = part.substr(type_start + declared.size());
    std::string changed = part.substr(0, after) + " " + type;
    if (IsTextType(type) && !HasCollation(constraints)) changed += " COLLATE NOCASE";
    part = changed + constraints;
    replaced = true;
    break;
  }
  if (!replaced)
    RaiseDatabaseError("The definition of " + table + "." + column + " could not be found");

  std::vector<std::string> dependents;  // indexes and triggers, made again afterwards
  {
    auto rows = connection.OpenRecordset(
        "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger') "
        "AND sql IS NOT NULL ORDER BY type, name",
        {table});
    for (; !rows.IsEOF(); rows.MoveNext()) dependents.push_back(rows.Field("sql"));
  }

  // An AUTOINCREMENT table never gives out a number twice, not even one whose row
  // is gone: its counter goes over to the new table.
  std::string counter;
  if (!connection.OpenRecordset("SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'")
           .IsEOF()) {
    auto rows = connection.OpenRecordset("SELECT seq FROM sqlite_sequence WHERE name = ?", {table});
    if (!rows.IsEOF()) counter = rows.Field("seq");
  }

  const std::string rebuilt = table + "_Rebuilt";
  std::string body;
  for (std::size_t i = 0; i < definition.parts.size(); ++i)
    body += (i ? "," : "") + definition.parts[i];
  std::string column_list;
  for (std::size_t i = 0; i < columns.size(); ++i)
    column_list += (i ? ", " : "") + Quoted(columns[i]);

  connection.ExecuteScript("CREATE TABLE " + Quoted(rebuilt) + " (" + body + definition.tail);
  connection.ExecuteScript("INSERT INTO " + Quoted(rebuilt) + " (" + column_list + ") SELECT " +
                           column_list + " FROM " + Quoted(table));
  connection.ExecuteScript("DROP TABLE " + Quoted(table));
  {
    LegacyRename legacy(connection);
    connection.ExecuteScript("ALTER TABLE " + Quoted(rebuilt) + " RENAME TO " + Quoted(table));
  }
  for (const auto& statement : dependents) connection.ExecuteScript(statement);
  if (!counter.empty() &&
      connection.Execute("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?",
                         {std::stoll(counter), table}) == 0)
    connection.Execute("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)",
                       {table, std::stoll(counter)});
  return true;
}

}  // namespace halcyra::setup::upgrade
