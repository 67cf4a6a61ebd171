#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QueryText.h"
#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "platform/database/Connection.h"

// A COUNT(*) query's number.
inline long Count(halcyra::platform::database::Connection& connection, const std::string& sql,
                  const std::vector<halcyra::platform::database::Value>& parameters = {}) {
  return std::stol(Scalar(connection, sql, parameters));
}
