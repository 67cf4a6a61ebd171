#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "platform/database/Connection.h"

// Every row of a query as one text, to compare databases.
inline std::string Dump(halcyra::platform::database::Connection& connection,
                        const std::string& sql) {
  std::string out;
  for (auto rows = connection.OpenRecordset(sql); !rows.IsEOF(); rows.MoveNext()) {
    for (int i = 0; i < rows.FieldCount(); ++i) out += rows.Field(i) + "|";
    out += "\n";
  }
  return out;
}

inline long Count(halcyra::platform::database::Connection& connection, const std::string& sql,
                  const std::vector<halcyra::platform::database::Value>& parameters = {}) {
  return std::stol(connection.OpenRecordset(sql, parameters).Field(0));
}
