#pragma once

#include <gtest/gtest.h>

#include <string>

#include "demodata/ClaimsSchema.h"
#include "platform/database/Connection.h"
#include "demodata/DemoData.h"
#include "TempFolder.h"

// Every row of a query as one text, to compare databases.
inline std::string Dump(halcyra::db::Connection& connection, const std::string& sql) {
  std::string out;
  for (auto rows = connection.OpenRecordset(sql); !rows.IsEOF(); rows.MoveNext()) {
    for (int i = 0; i < rows.FieldCount(); ++i) out += rows.Field(i) + "|";
    out += "\n";
  }
  return out;
}

inline long Count(halcyra::db::Connection& connection, const std::string& sql,
                  const std::vector<halcyra::db::Value>& parameters = {}) {
  return std::stol(connection.OpenRecordset(sql, parameters).Field(0));
}
