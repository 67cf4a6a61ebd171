#include "platform/database/JetDialect.h"

#include <strings.h>
#include <cctype>
#include <vector>

#include "platform/database/JetDate.h"

namespace halcyra::platform::database {
namespace {

enum class Kind { kSpace, kText, kName, kNumber, kOther };

struct Token {
  Kind kind;
  std::string text;
};

bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The closing "#" of a date literal that starts at `open`; npos when what follows
// is no date.
std::size_t DateLiteralEnd(std::string_view sql, std::size_t open) {
  const auto close = sql.find('#', open + 1);
  if (close == std::string_view::npos || close - open > 24) return std::string_view::npos;
  return ParseDateText(sql.substr(open + 1, close - open - 1)) ? close : std::string_view::npos;
}

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    std::size_t j = i + 1;
    Kind kind = Kind::kOther;
    std::string text;
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
      kind = Kind::kSpace;
    } else if (c == '-' && j < sql.size() && sql[j] == '-') {
      // A comment to the end of the line passes through as space.
      while (j < sql.size() && sql[j] != '\n') ++j;
      kind = Kind::kSpace;
    } else if (c == '\'' || c == '"') {
      // A quoted literal; the quote character doubled stands for itself.
      std::string content;
      while (j < sql.size()) {
        if (sql[j] == c) {
          if (j + 1 < sql.size() && sql[j + 1] == c) {
            content += c;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        content += sql[j++];
      }
      text = "'";
      for (char ch : content) text += ch == '\'' ? std::string("''") : std::string(1, ch);
      text += "'";
      tokens.push_back({Kind::kText, text});
      i = j;
      continue;
    } else if (c == '#' && DateLiteralEnd(sql, i) != std::string_view::npos) {
      // Jet's #m/d/yyyy# date literal: the date as the database keeps it, as text.
      const auto close = DateLiteralEnd(sql, i);
      const auto date = ParseDateText(sql.substr(i + 1, close - i - 1));
      tokens.push_back({Kind::kText, "'" + StorageText(*date) + "'"});
      i = close + 1;
      continue;
    } else if (c == '[') {
      while (j < sql.size() && sql[j] != ']') ++j;
      if (j < sql.size()) ++j;
      kind = Kind::kName;
    } else if (IsNameStart(c)) {
      while (j < sql.size() && IsNameChar(sql[j])) ++j;
      kind = Kind::kName;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '.'))
        ++j;
      kind = Kind::kNumber;
    } else if ((c == '<' || c == '>' || c == '|' || c == '!' || c == '=') && j < sql.size() &&
               (sql[j] == '=' || sql[j] == '>' || sql[j] == '|')) {
      ++j;
    }
    tokens.push_back({kind, std::string(sql.substr(i, j - i))});
    i = j;
  }
  return tokens;
}

bool Is(const Token& token, const char* word) {
  return token.kind == Kind::kName && strcasecmp(token.text.c_str(), word) == 0;
}

// Functions whose result is text, so that "+" next to their call concatenates.
bool IsTextFunction(const Token& token) {
  static const char* const kNames[] = {"Format", "CStr",  "Trim", "LTrim", "RTrim", "Chr",
                                       "UCase",  "LCase", "Left", "Right", "Mid",   "Str"};
  for (const char* name : kNames)
    if (Is(token, name)) return true;
  return false;
}

long Previous(const std::vector<Token>& tokens, long index) {
  for (long i = index - 1; i >= 0; --i)
    if (tokens[static_cast<std::size_t>(i)].kind != Kind::kSpace) return i;
  return -1;
}

long Next(const std::vector<Token>& tokens, long index) {
  for (long i = index + 1; i < static_cast<long>(tokens.size()); ++i)
    if (tokens[static_cast<std::size_t>(i)].kind != Kind::kSpace) return i;
  return -1;
}

const Token& At(const std::vector<Token>& tokens, long index) {
  return tokens[static_cast<std::size_t>(index)];
}

// Is the operand that ends at index text (a literal or a call to a text function)?
bool LeftOperandIsText(const std::vector<Token>& tokens, long index) {
  if (index < 0) return false;
  if (At(tokens, index).kind == Kind::kText) return true;
  if (At(tokens, index).text != ")") return false;
  int depth = 0;
  for (long i = index; i >= 0; --i) {
    if (At(tokens, i).text == ")") ++depth;
    if (At(tokens, i).text == "(" && --depth == 0) {
      const long name = Previous(tokens, i);
      return name >= 0 && IsTextFunction(At(tokens, name));
    }
  }
  return false;
}

bool RightOperandIsText(const std::vector<Token>& tokens, long index) {
  if (index < 0) return false;
  if (At(tokens, index).kind == Kind::kText) return true;
  const long after = Next(tokens, index);
  return IsTextFunction(At(tokens, index)) && after >= 0 && At(tokens, after).text == "(";
}

bool IsTextType(const Token& token) {
  static const char* const kNames[] = {"TEXT", "VARCHAR",  "CHAR",     "NTEXT", "NVARCHAR", "NCHAR",
                                       "MEMO", "LONGTEXT", "LONGCHAR", "NOTE",  "STRING"};
  for (const char* name : kNames)
    if (Is(token, name)) return true;
  return false;
}

// CREATE [TEMP] TABLE or ALTER TABLE: text columns defined here compare without
// regard to case, as Jet's text columns do.
bool DefinesColumns(const std::vector<Token>& tokens) {
  const long first = Next(tokens, -1);
  if (first < 0) return false;
  long second = Next(tokens, first);
  if (second >= 0 && (Is(At(tokens, second), "TEMP") || Is(At(tokens, second), "TEMPORARY")))
    second = Next(tokens, second);
  return (Is(At(tokens, first), "CREATE") || Is(At(tokens, first), "ALTER")) && second >= 0 &&
         Is(At(tokens, second), "TABLE");
}

// Calls `change(type, last)` for each column type of a column definition (a name
// after "(", "," or ADD [COLUMN], then the type); `last` is the type or the ")" of
// its size.
template <typename Change>
void ForEachColumnType(std::vector<Token>& tokens, Change change) {
  const long count = static_cast<long>(tokens.size());
  for (long i = 0; i < count; ++i) {
    if (At(tokens, i).kind != Kind::kName) continue;
    const long column = Previous(tokens, i);
    const long before = column >= 0 ? Previous(tokens, column) : -1;
    if (column < 0 || At(tokens, column).kind != Kind::kName || before < 0) continue;
    const Token& lead = At(tokens, before);
    if (lead.text != "(" && lead.text != "," && !Is(lead, "ADD") && !Is(lead, "COLUMN")) continue;
    if (Is(At(tokens, i), "COLUMN") || Is(At(tokens, i), "CONSTRAINT") ||
        Is(At(tokens, i), "PRIMARY") || Is(At(tokens, i), "UNIQUE") || Is(At(tokens, i), "FOREIGN"))
      continue;
    long last = i;
    const long open = Next(tokens, i);
    if (open >= 0 && At(tokens, open).text == "(") {
      last = open;
      while (last < count && At(tokens, last).text != ")") ++last;
      if (last == count) continue;
    }
    change(i, last);
  }
}

// Adds COLLATE NOCASE after each text type that names no collation of its own.
void CollateTextColumns(std::vector<Token>& tokens) {
  ForEachColumnType(tokens, [&](long type, long last) {
    if (!IsTextType(At(tokens, type))) return;
    const long after = Next(tokens, last);
    if (after >= 0 && Is(At(tokens, after), "COLLATE")) return;
    tokens[static_cast<std::size_t>(last)].text += " COLLATE NOCASE";
  });
}

// Clears tokens first..last.
void Drop(std::vector<Token>& tokens, long first, long last) {
  for (long j = first; j <= last; ++j) tokens[static_cast<std::size_t>(j)].text.clear();
}

// Drops "COLLATE name" after `last`, if there.
void DropCollation(std::vector<Token>& tokens, long last) {
  const long collate = Next(tokens, last);
  if (collate < 0 || !Is(At(tokens, collate), "COLLATE")) return;
  const long name = Next(tokens, collate);
  Drop(tokens, last + 1, name < 0 ? collate : name);
}

bool IsAnyOf(const Token& token, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (Is(token, word)) return true;
  return false;
}

// An INTEGER PRIMARY KEY (with or without AUTOINCREMENT) numbers its rows itself, as
// SQLite's row id does: an identity column. Returns false for other columns.
bool MakeIdentity(std::vector<Token>& tokens, long type) {
  const long primary = Next(tokens, type);
  const long key = primary >= 0 ? Next(tokens, primary) : -1;
  if (key < 0 || !Is(At(tokens, primary), "PRIMARY") || !Is(At(tokens, key), "KEY")) return false;
  tokens[static_cast<std::size_t>(type)].text = "bigint GENERATED BY DEFAULT AS IDENTITY";
  const long automatic = Next(tokens, key);
  if (automatic >= 0 && Is(At(tokens, automatic), "AUTOINCREMENT"))
    tokens[static_cast<std::size_t>(automatic)].text.clear();
  return true;
}

// Jet and SQLite column types as PostgreSQL declares them. Text is citext, which
// compares, sorts, indexes and enforces uniqueness without regard to case, as Jet's
// text and the SQLite schema's NOCASE columns do, with no rewriting of comparisons.
// Yes/no is the jet.yesno domain over smallint, so Jet's -1/0 and "= 0" tests keep
// working and readers still know the column as yes/no.
void MapColumnTypes(std::vector<Token>& tokens) {
  ForEachColumnType(tokens, [&](long type, long last) {
    Token& token = tokens[static_cast<std::size_t>(type)];
    const char* mapped = nullptr;
    if (IsTextType(token)) {
      mapped = "citext";
      DropCollation(tokens, last);
    } else if (IsAnyOf(token, {"BIT", "YESNO", "BOOLEAN", "BOOL", "LOGICAL"})) {
      mapped = "jet.yesno";
    } else if (IsAnyOf(token, {"DATETIME", "DATE", "TIMESTAMP", "TIME"})) {
      mapped = "timestamp(0)";
    } else if (IsAnyOf(token, {"MONEY", "CURRENCY"})) {
      mapped = "numeric(19,4)";
    } else if (IsAnyOf(token, {"DOUBLE", "FLOAT", "REAL", "SINGLE"})) {
      mapped = "double precision";
    } else if (IsAnyOf(token, {"INTEGER", "INT", "LONG", "COUNTER", "AUTOINCREMENT"})) {
      if (MakeIdentity(tokens, type)) return;
      mapped = Is(token, "COUNTER") || Is(token, "AUTOINCREMENT")
                   ? "integer GENERATED BY DEFAULT AS IDENTITY"
                   : "integer";
    } else if (Is(token, "BYTE")) {
      mapped = "smallint";
    }
    if (!mapped) return;
    token.text = mapped;
    if (last != type) Drop(tokens, type + 1, last);  // sizes of text types mean nothing here
  });
}

// The Jet functions that PostgreSQL runs from the jet schema (see PgFunctions.sql).
bool IsJetFunction(const Token& token) {
  return IsAnyOf(token, {"Format", "IIf",   "Len",   "Trim",  "LTrim",    "RTrim", "CStr",
                         "Chr",    "Day",   "Month", "Year",  "DateDiff", "Date",  "Now",
                         "UCase",  "LCase", "Left",  "Right", "Mid",      "Nz"});
}

// [Name] as a PostgreSQL identifier: unquoted names fold to lower case there, so the
// bracketed form folds too and both spellings name one column.
std::string QuotedIdentifier(std::string_view bracketed) {
  std::string out = "\"";
  for (const char c : bracketed.substr(1, bracketed.size() - 2)) {
    if (c == '"') out += '"';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out + "\"";
}

// INSERT OR IGNORE becomes INSERT ... ON CONFLICT DO NOTHING.
void IgnoreConflicts(std::vector<Token>& tokens) {
  const long insert = Next(tokens, -1);
  const long either = insert >= 0 ? Next(tokens, insert) : -1;
  const long ignore = either >= 0 ? Next(tokens, either) : -1;
  if (ignore < 0 || !Is(At(tokens, insert), "INSERT") || !Is(At(tokens, either), "OR") ||
      !Is(At(tokens, ignore), "IGNORE"))
    return;
  Drop(tokens, insert + 1, ignore);
  long end = static_cast<long>(tokens.size()) - 1;
  while (end > 0 && (At(tokens, end).kind == Kind::kSpace || At(tokens, end).text == ";")) --end;
  tokens[static_cast<std::size_t>(end)].text += " ON CONFLICT DO NOTHING";
}

bool IsQualified(const std::vector<Token>& tokens, long index) {
  const long before = Previous(tokens, index);
  return before >= 0 && At(tokens, before).text == ".";
}

// A call of the name at index: "(" follows and no "table." comes before.
bool IsCall(const std::vector<Token>& tokens, long index) {
  const long after = Next(tokens, index);
  return after >= 0 && At(tokens, after).text == "(" && !IsQualified(tokens, index);
}

bool IsBlankText(const std::string& text) {
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string AsciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

TranslatedSql TranslateJetSql(std::string_view sql, SqlTarget target) {
  const bool postgres = target == SqlTarget::kPostgres;
  TranslatedSql result;
  std::vector<Token> tokens = Tokenize(sql);
  if (DefinesColumns(tokens)) {
    if (postgres)
      MapColumnTypes(tokens);
    else
      CollateTextColumns(tokens);
  }
  if (postgres) IgnoreConflicts(tokens);
  const long count = static_cast<long>(tokens.size());
  // LIMIT clauses waiting for the end of their SELECT, by parenthesis depth.
  std::vector<std::pair<int, std::string>> pending_limits;
  std::vector<std::string> inserted_before(tokens.size() + 1);
  std::vector<int> isnull_depths;  // depth outside each IsNull( being rewritten
  int depth = 0;
  for (long i = 0; i < count; ++i) {
    Token& token = tokens[static_cast<std::size_t>(i)];
    if (token.text == "(") {
      ++depth;
    } else if (token.text == ")") {
      if (!isnull_depths.empty() && isnull_depths.back() == depth - 1) {
        token.text = ") IS NULL)";
        isnull_depths.pop_back();
      }
      while (!pending_limits.empty() && pending_limits.back().first == depth) {
        inserted_before[static_cast<std::size_t>(i)] += " LIMIT " + pending_limits.back().second;
        pending_limits.pop_back();
      }
      --depth;
    } else if (token.text == ";") {
      if (depth == 0 && Next(tokens, i) >= 0) result.more_statements = true;
      while (!pending_limits.empty() && pending_limits.back().first == depth) {
        inserted_before[static_cast<std::size_t>(i)] += " LIMIT " + pending_limits.back().second;
        pending_limits.pop_back();
      }
    } else if (Is(token, "TOP")) {
      long before = Previous(tokens, i);
      if (before >= 0 && (Is(At(tokens, before), "DISTINCT") || Is(At(tokens, before), "ALL")))
        before = Previous(tokens, before);
      const long number = Next(tokens, i);
      if (before >= 0 && Is(At(tokens, before), "SELECT") && number >= 0 &&
          At(tokens, number).kind == Kind::kNumber) {
        pending_limits.emplace_back(depth, At(tokens, number).text);
        // Drop "TOP n" with the spaces that follow each word.
        for (long j = i; j <= number + 1 && j < count; ++j)
          if (j == i || j == number || At(tokens, j).kind == Kind::kSpace)
            tokens[static_cast<std::size_t>(j)].text.clear();
      }
    } else if (Is(token, "IsNull") && Next(tokens, i) >= 0 &&
               At(tokens, Next(tokens, i)).text == "(") {
      // ISNULL is an operator keyword in SQLite: IsNull(x) becomes ((x) IS NULL).
      token.text = "(";
      isnull_depths.push_back(depth);
    } else if (token.text == "+") {
      if (LeftOperandIsText(tokens, Previous(tokens, i)) ||
          RightOperandIsText(tokens, Next(tokens, i)))
        token.text = "||";
    } else if (postgres && token.text == "?") {
      token.text = "$" + std::to_string(++result.parameters);
    } else if (postgres && token.kind == Kind::kName && token.text.front() == '[') {
      token.text = QuotedIdentifier(token.text);
    } else if (postgres && IsJetFunction(token) && IsCall(tokens, i)) {
      token.text = "jet." + AsciiLower(token.text);
    } else if (postgres && Is(token, "Now") && !IsQualified(tokens, i)) {
      token.text = "jet.now()";
    } else if ((Is(token, "Left") || Is(token, "Right")) && Next(tokens, i) >= 0 &&
               At(tokens, Next(tokens, i)).text == "(") {
      // LEFT and RIGHT are join keywords in SQLite; the functions go by other names.
      token.text = "Jet" + token.text;
    } else if (Is(token, "Now")) {
      const long before = Previous(tokens, i);
      const long after = Next(tokens, i);
      if ((before < 0 || At(tokens, before).text != ".") &&
          (after < 0 || At(tokens, after).text != "("))
        token.text += "()";
    }
  }
  std::string out;
  for (long i = 0; i < count; ++i) {
    out += inserted_before[static_cast<std::size_t>(i)];
    out += At(tokens, i).text;
  }
  // Trailing spaces stay after the clause so that "... x " + LIMIT reads well.
  for (auto it = pending_limits.rbegin(); it != pending_limits.rend(); ++it)
    out += " LIMIT " + it->second;
  result.text = std::move(out);
  return result;
}

std::string TranslateJetSql(std::string_view sql) {
  return TranslateJetSql(sql, SqlTarget::kSqlite).text;
}

}  // namespace halcyra::platform::database

namespace halcyra::platform::database {

std::vector<std::string> SplitStatements(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  int depth = 0;
  for (const Token& token : Tokenize(script)) {
    if (token.text == "(") ++depth;
    if (token.text == ")") --depth;
    if (token.text == ";" && depth == 0) {
      if (!IsBlankText(current)) statements.push_back(current);
      current.clear();
      continue;
    }
    current += token.text;
  }
  if (!IsBlankText(current)) statements.push_back(current);
  return statements;
}

}  // namespace halcyra::platform::database
