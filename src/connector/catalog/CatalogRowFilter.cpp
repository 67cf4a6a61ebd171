#include "connector/catalog/CatalogRowFilter.h"

namespace halcyra::connector::catalog {
namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

CatalogRowFilter::CatalogRowFilter(std::string delimiter) : delimiter_(std::move(delimiter)) {
  if (delimiter_.empty()) delimiter_ = "\r\n";
}

std::string CatalogRowFilter::Delimiter(const std::string& row_delimiter) {
  if (row_delimiter == "2" || row_delimiter == "6" || row_delimiter.empty()) return "\r\n";
  if (row_delimiter == "4") return "\r";
  if (row_delimiter == "5") return "\n";
  return row_delimiter;
}

void CatalogRowFilter::Feed(std::string_view piece, std::string& out) {
  for (char c : piece) Input(c, out);
}

void CatalogRowFilter::Finish(std::string& out) {
  const std::string held = delimiter_.substr(0, matched_);
  matched_ = 0;
  for (char c : held) RowByte(c, out);
  EndRow(out);
}

void CatalogRowFilter::Input(char c, std::string& out) {
  if (c == delimiter_[matched_]) {
    if (++matched_ == delimiter_.size()) {
      matched_ = 0;
      EndRow(out);
    }
    return;
  }
  if (matched_ == 0) {
    RowByte(c, out);
    return;
  }
  // A partial delimiter after all: its first byte belongs to the row, and the rest is
  // looked at again (delimiters are short, so the naive restart is cheap).
  std::string again = delimiter_.substr(1, matched_ - 1);
  again += c;
  const char first = delimiter_[0];
  matched_ = 0;
  RowByte(first, out);
  for (char next : again) Input(next, out);
}

void CatalogRowFilter::RowByte(char c, std::string& out) {
  if (IsControl(c)) {
    if (content_)
      tail_ += c;
    else if (!head_.empty())
      head_ += c;
    return;  // a control character at the row's start is dropped
  }
  if (!content_) {
    if (c == ' ') {
      head_ += c;
      return;
    }
    out += head_;
    head_.clear();
    content_ = true;
  }
  out += tail_;
  tail_.clear();
  out += c;
}

void CatalogRowFilter::EndRow(std::string& out) {
  if (content_) out += delimiter_;
  content_ = false;
  head_.clear();
  tail_.clear();
}

}  // namespace halcyra::connector::catalog
