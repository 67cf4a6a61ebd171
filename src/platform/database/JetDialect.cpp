#include "platform/database/JetDialect.h"

#include <strings.h>
#include <cctype>
#include <vector>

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

// Adds COLLATE NOCASE after each text type of a column definition (a name after
// "(", "," or ADD [COLUMN]) that names no collation of its own.
void CollateTextColumns(std::vector<Token>& tokens) {
  const long count = static_cast<long>(tokens.size());
  for (long i = 0; i < count; ++i) {
    if (!IsTextType(At(tokens, i))) continue;
    const long column = Previous(tokens, i);
    const long before = column >= 0 ? Previous(tokens, column) : -1;
    if (column < 0 || At(tokens, column).kind != Kind::kName || before < 0) continue;
    const Token& lead = At(tokens, before);
    if (lead.text != "(" && lead.text != "," && !Is(lead, "ADD") && !Is(lead, "COLUMN")) continue;
    long last = i;  // the type, or the ")" of its size
    const long open = Next(tokens, i);
    if (open >= 0 && At(tokens, open).text == "(") {
      last = open;
      while (last < count && At(tokens, last).text != ")") ++last;
      if (last == count) continue;
    }
    const long after = Next(tokens, last);
    if (after >= 0 && Is(At(tokens, after), "COLLATE")) continue;
    tokens[static_cast<std::size_t>(last)].text += " COLLATE NOCASE";
  }
}

}  // namespace

std::string TranslateJetSql(std::string_view sql) {
  std::vector<Token> tokens = Tokenize(sql);
  if (DefinesColumns(tokens)) CollateTextColumns(tokens);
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
  return out;
}

}  // namespace halcyra::platform::database
