#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Recordset.h"
#include "Session.h"

// Internal to the database library.
namespace halcyra::db {

using Row = std::vector<std::optional<std::string>>;

struct Recordset::Impl {
  // A forward-only recordset that reads its statement as it moves.
  static std::unique_ptr<Impl> Live(std::shared_ptr<detail::Session> session,
                                    detail::StatementPtr statement);
  // Reads every row of a statement that has been bound but not stepped.
  // A prepared statement's recordsets share its columns through `cache`.
  static std::unique_ptr<Impl> Buffered(detail::Session& session, sqlite3_stmt* statement,
                                        CursorType cursor, detail::ColumnCache* cache = nullptr);

  CursorType cursor = CursorType::kForwardOnly;
  std::shared_ptr<const detail::Columns> columns;

  // Live reading.
  std::shared_ptr<detail::Session> session;
  detail::StatementPtr statement;
  bool live = false;
  bool at_end = true;

  // Buffered rows, the rows the filter lets through, and the position among them.
  std::vector<Row> rows;
  std::vector<std::size_t> visible;
  std::size_t position = 0;
};

}  // namespace halcyra::db
