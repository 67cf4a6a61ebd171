#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/database/Recordset.h"
#include "platform/database/Session.h"

// Internal to the database library.
namespace halcyra::platform::database {

// One value of a buffered row as the engine gave it; it becomes text when read, so
// the columns that are never read cost no conversion.
struct Cell {
  int type = 0;  // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB
  std::int64_t integer = 0;
  double real = 0;
  std::uint32_t offset = 0;  // text or blob bytes in Recordset::Impl::bytes
  std::uint32_t size = 0;
};

struct Recordset::Impl {
  // A forward-only recordset that reads its statement as it moves.
  static std::unique_ptr<Impl> Live(std::shared_ptr<detail::Session> session,
                                    detail::StatementPtr statement);
  // Reads every row of a statement that has been bound but not stepped.
  // A prepared statement's recordsets share its columns through `cache`.
  static std::unique_ptr<Impl> Buffered(detail::Session& session, sqlite3_stmt* statement,
                                        CursorType cursor, detail::ColumnCache* cache = nullptr);

  CursorType cursor = CursorType::kForwardOnly;
  // Read whole but offered as a forward-only cursor (PostgreSQL's results): no
  // MoveFirst, no Filter, no count, as a live one.
  bool forward_only = false;
  std::shared_ptr<const detail::Columns> columns;

  // Live reading.
  std::shared_ptr<detail::Session> session;
  detail::StatementPtr statement;
  bool live = false;
  bool at_end = true;

  // Buffered rows (row after row, a cell per column), the rows the filter lets
  // through, and the position among them.
  std::vector<Cell> cells;
  std::string bytes;
  std::size_t row_count = 0;
  std::vector<std::size_t> visible;
  std::size_t position = 0;

  std::optional<std::string> Text(std::size_t row, int column) const;
};

}  // namespace halcyra::platform::database
