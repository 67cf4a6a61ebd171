#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <vector>

namespace halcyra::x12utils {

// One value handed to a segment builder: text, a number in its plain decimal form,
// or empty.
class X12Value {
 public:
  X12Value() = default;
  X12Value(std::string text) : text_(std::move(text)) {}   // NOLINT: values read naturally
  X12Value(const char* text) : text_(text ? text : "") {}  // NOLINT
  template <std::integral Number>
  X12Value(Number number) : text_(std::to_string(number)) {}  // NOLINT
  X12Value(double number) {                                   // NOLINT
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    text_.assign(buffer, result.ptr);
  }

  const std::string& text() const { return text_; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

using X12Values = std::vector<X12Value>;

}  // namespace halcyra::x12utils
