#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/database/Recordset.h"
#include "platform/database/Value.h"

namespace halcyra::platform::database {

namespace detail {
struct Session;
}

// A statement prepared once and run many times with new parameters (one "?" per
// value), such as the per-claim queries of an interchange.
class Statement {
 public:
  struct Impl;

  explicit Statement(std::unique_ptr<Impl> impl);
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  ~Statement();

  // Runs a statement that changes rows; returns the number of rows changed.
  long long Execute(const std::vector<Value>& parameters = {});
  // Runs a query. Its rows are read whole, so the statement can be re-bound while
  // the recordset is still in use; kStatic also allows Filter and MoveFirst.
  Recordset Open(const std::vector<Value>& parameters = {},
                 CursorType cursor = CursorType::kForwardOnly);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace halcyra::platform::database
