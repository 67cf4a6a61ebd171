#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Just enough JSON for the listing commands: arrays of objects whose values are
// strings, numbers, booleans or arrays and objects written with these functions.
namespace halcyralink::json {

inline std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// One member: a name and its value, already written as JSON.
using Member = std::pair<std::string, std::string>;

inline Member Text(std::string name, std::string_view value) {
  return {std::move(name), Quote(value)};
}

// A whole number, or null when the text is none (an empty column).
inline Member Number(std::string name, const std::string& value) {
  bool digits = !value.empty();
  for (std::size_t i = 0; i < value.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(value[i])) || (i == 0 && value[i] == '-')))
      digits = false;
  return {std::move(name), digits ? value : "null"};
}

inline Member Boolean(std::string name, bool value) {
  return {std::move(name), value ? "true" : "false"};
}

// A value already written as JSON (an object or an array).
inline Member Raw(std::string name, std::string json) {
  return {std::move(name), std::move(json)};
}

inline std::string Object(const std::vector<Member>& members) {
  std::string out = "{";
  for (std::size_t i = 0; i < members.size(); ++i)
    out += (i ? ", " : "") + Quote(members[i].first) + ": " + members[i].second;
  return out + "}";
}

// Values already written as JSON, as an array on one line.
inline std::string InlineArray(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i];
  return out + "]";
}

inline std::string TextArray(const std::vector<std::string>& texts) {
  std::vector<std::string> quoted;
  for (const std::string& text : texts) quoted.push_back(Quote(text));
  return InlineArray(quoted);
}

// The objects as an array, one per line.
inline std::string Array(const std::vector<std::string>& objects) {
  if (objects.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < objects.size(); ++i)
    out += "  " + objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
  return out + "]\n";
}

}  // namespace halcyralink::json
