#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace halcyra::platform::database {

enum class CursorType {
  kForwardOnly,  // rows are read one after the other; no filter, no moving back
  kStatic,       // every row is read at once; filter, MoveFirst and RecordCount work
};

// The rows of a query, read as text: NULL reads "", yes/no columns "True"/"False",
// numbers in plain decimal form, dates "yyyy-mm-dd HH:MM:SS". Field names compare
// without regard to case; when two columns share a name (C.* and an alias), the
// later one answers. A recordset keeps its database open until it is closed, so it
// stays usable after its connection object is gone (a disconnected recordset).
class Recordset {
 public:
  struct Impl;

  Recordset();
  explicit Recordset(std::unique_ptr<Impl> impl);
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  bool IsOpen() const;
  void Close();

  // At the end of the rows (the EOF of a recordset).
  bool IsEOF() const;
  void MoveNext();
  // Static recordsets (and prepared statements' results) only.
  void MoveFirst();
  // The number of rows that the filter lets through; -1 for a forward-only cursor
  // that is still reading.
  long RecordCount() const;

  // Raises 3021 at EOF and 3265 for a name that is not a column.
  std::string Field(std::string_view name) const;
  std::string Field(int index) const;
  bool IsNull(std::string_view name) const;
  bool HasField(std::string_view name) const;
  int FieldCount() const;
  std::string FieldName(int index) const;

  // Keeps only the rows that match, and moves to the first of them. Two forms:
  // "Field = value" (a number, or text in single quotes with '' for a quote) and
  // "Field LIKE '*text*'" (* and % match any run, _ and ? one character; letter
  // case is ignored, as in equality). An empty criteria text removes the filter.
  void Filter(std::string_view criteria);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace halcyra::platform::database
