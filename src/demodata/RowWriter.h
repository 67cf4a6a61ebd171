#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/database/Connection.h"

namespace halcyra::demodata {

// Inserts rows into one table through a statement prepared once; columns are set
// by name and every column not set is NULL (so the table's defaults do not apply).
class RowWriter {
 public:
  RowWriter(platform::database::Connection& connection, const std::string& table);

  RowWriter& Set(const std::string& column, platform::database::Value value);
  // Inserts the row and starts the next one empty.
  void Insert();

 private:
  RowWriter(platform::database::Connection& connection, const std::string& table,
            const std::vector<std::string>& columns);

  platform::database::Statement statement_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<platform::database::Value> values_;
  std::string table_;
};

}  // namespace halcyra::demodata
