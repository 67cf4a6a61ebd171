#include "demodata/RowWriter.h"

#include "platform/database/DatabaseError.h"

namespace halcyra::demodata {
namespace {

std::string InsertSql(const std::string& table, const std::vector<std::string>& columns) {
  std::string names, marks;
  for (const auto& column : columns) {
    names += (names.empty() ? "" : ", ") + ("[" + column + "]");
    marks += marks.empty() ? "?" : ", ?";
  }
  return "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
}

std::vector<std::string> ColumnsOf(platform::database::Connection& connection,
                                   const std::string& table) {
  auto empty = connection.OpenRecordset("SELECT * FROM " + table + " WHERE 0 = 1");
  std::vector<std::string> columns;
  for (int i = 0; i < empty.FieldCount(); ++i) columns.push_back(empty.FieldName(i));
  return columns;
}

}  // namespace

RowWriter::RowWriter(platform::database::Connection& connection, const std::string& table)
    : RowWriter(connection, table, ColumnsOf(connection, table)) {}

RowWriter::RowWriter(platform::database::Connection& connection, const std::string& table,
                     const std::vector<std::string>& columns)
    : statement_(connection.Prepare(InsertSql(table, columns))),
      values_(columns.size()),
      table_(table) {
  for (std::size_t i = 0; i < columns.size(); ++i) index_[columns[i]] = i;
}

RowWriter& RowWriter::Set(const std::string& column, platform::database::Value value) {
  const auto it = index_.find(column);
  if (it == index_.end())
    platform::database::RaiseDatabaseError("No column " + column + " in " + table_);
  values_[it->second] = std::move(value);
  return *this;
}

void RowWriter::Insert() {
  statement_.Execute(values_);
  for (auto& value : values_) value = platform::database::Value();
}

}  // namespace halcyra::demodata
