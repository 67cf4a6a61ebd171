#pragma once

#include <gtest/gtest.h>

#include "ErrorOf.h"

#include <functional>
#include <string>

#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "platform/database/Connection.h"

// A fresh database file with one small table of every kind of column.
struct DatabaseFixture : ::testing::Test {
  TempFolder folder;
  std::string path = folder.File("claims.db");
  halcyra::platform::database::Connection connection;

  void SetUp() override {
    halcyra::platform::database::Connection::CreateDatabaseFile(path);
    connection.Open("Data Source=" + path);
    connection.ExecuteScript(
        "CREATE TABLE People (ID INTEGER PRIMARY KEY, [Name] VARCHAR(50), Active BIT, "
        "Born DATETIME, Paid MONEY, Visits INTEGER);");
  }
};

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
