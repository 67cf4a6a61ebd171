#pragma once

// Query results as text, for comparing databases in tests. Link HalcyraDatabase.

#include <string>
#include <vector>

#include "platform/database/Connection.h"

// The first field of the first row.
inline std::string Scalar(halcyra::platform::database::Connection& connection,
                          const std::string& sql,
                          const std::vector<halcyra::platform::database::Value>& parameters = {}) {
  return connection.OpenRecordset(sql, parameters).Field(0);
}
inline std::string Scalar(halcyra::platform::database::Connection&& connection,
                          const std::string& sql,
                          const std::vector<halcyra::platform::database::Value>& parameters = {}) {
  return Scalar(connection, sql, parameters);
}

// Every row as a line of fields, each followed by '|'.
inline std::string Rows(halcyra::platform::database::Connection& connection, const std::string& sql,
                        const std::vector<halcyra::platform::database::Value>& parameters = {}) {
  std::string out;
  for (auto rows = connection.OpenRecordset(sql, parameters); !rows.IsEOF(); rows.MoveNext()) {
    for (int i = 0; i < rows.FieldCount(); ++i) out += rows.Field(i) + "|";
    out += "\n";
  }
  return out;
}
inline std::string Rows(halcyra::platform::database::Connection&& connection,
                        const std::string& sql,
                        const std::vector<halcyra::platform::database::Value>& parameters = {}) {
  return Rows(connection, sql, parameters);
}
