#pragma once

#include <string>
#include <string_view>

namespace halcyra::connector::catalog {

// The row filter of CCatalog (see CCatalog.h), fed piece by piece: rows may span
// pieces, and a delimiter may be cut between two. Holds only the current row's
// leading blanks and trailing control characters. Not thread-safe.
class CatalogRowFilter {
 public:
  explicit CatalogRowFilter(std::string delimiter);

  // The delimiter for a document's RowDelimiter code.
  static std::string Delimiter(const std::string& row_delimiter);

  // Appends the filtered bytes of this piece to out.
  void Feed(std::string_view piece, std::string& out);
  // End of file: the last row, when no delimiter followed it.
  void Finish(std::string& out);

 private:
  void Input(char c, std::string& out);
  void RowByte(char c, std::string& out);
  void EndRow(std::string& out);

  std::string delimiter_;
  std::size_t matched_ = 0;  // bytes of a delimiter seen so far, held back
  bool content_ = false;     // the row has a byte other than blanks and control characters
  std::string head_;         // blanks (and control characters after them) before the content
  std::string tail_;         // control characters after the content
};

}  // namespace halcyra::connector::catalog
