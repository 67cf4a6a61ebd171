/*
 * Sets up each synchronizer test with a simulated clearinghouse, a private installation home, a
 * claims database created in that home, and settings that point at it. It then offers helpers that
 * read the database and the settings back. Member order matters: sim and home are constructed
 * before `database` takes its path from home, and the constructor creates the database before
 * writing its connection string into the settings. EventLog records every progress and error
 * callback as one line of text, so tests can compare whole sequences, and it can ask the
 * synchronizer to cancel at a chosen line.
 */
#pragma once

// A fresh installation for the synchronizer: the simulated clearinghouse with the
// practice's account, settings pointing at it, and an empty claims database.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AccountSettings.h"
#include "InstallationHome.h"
#include "PracticeSimulator.h"
#include "QueryText.h"
#include "demodata/ClaimsSchema.h"
#include "platform/FileIo.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"
#include "sync/CSyncData.h"

// Every event as a line ("task D 2 0", "overall U 25", "error D 2 text"); a listener
// may cancel through `cancel_when`, which sees the line about to be answered.
struct EventLog : halcyra::sync::CSyncDataEvents {
  // Every callback appends here in call order; tests read the vector whole or filter it with
  // Starting.
  std::vector<std::string> lines;
  // When empty, no callback ever cancels. It is asked only after the line is appended, so the line
  // it judges is lines.back(). OnError never consults it.
  std::function<bool(const std::string&)> cancel_when;

  // Any type other than TT_DOWNLOAD is written as U, not only uploads.
  static std::string Phase(halcyra::sync::TASK_TYPE type) {
    return type == halcyra::sync::TT_DOWNLOAD ? "D" : "U";
  }
  // Trims a percentage: to_string(25.0) gives "25.000000", the trailing zeros go, then the
  // dangling dot, leaving "25". 12.5 becomes "12.5", and 0.0 becomes "0." and then "0".
  static std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  void OnTaskProgress(halcyra::sync::TASK_TYPE type, halcyra::sync::SYNC_TASKS task, double percent,
                      bool& cancel) override {
    lines.push_back("task " + Phase(type) + " " + std::to_string(task) + " " + Number(percent));
    // Only ever sets cancel and never clears it, so a cancel already requested stands.
    if (cancel_when && cancel_when(lines.back())) cancel = true;
  }
  void OnOverAllProgress(halcyra::sync::TASK_TYPE type, double percent, bool& cancel) override {
    lines.push_back("overall " + Phase(type) + " " + Number(percent));
    if (cancel_when && cancel_when(lines.back())) cancel = true;
  }
  void OnError(halcyra::sync::TASK_TYPE type, halcyra::sync::SYNC_TASKS task,
               const std::string& message) override {
    lines.push_back("error " + Phase(type) + " " + std::to_string(task) + " " + message);
  }

  // Returns the lines that begin with prefix, in logged order; rfind at position 0 tests only the
  // start. An empty prefix returns every line.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : lines)
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }
};

struct SyncFixture : ::testing::Test {
  PracticeSimulator sim;
  InstallationHome home;
  // Declared after home, so home exists before its File gives this path.
  std::string database = home.File("claims.db");

  // Creates the schema first, writes the simulator's account settings, then points
  // ConnectionString at the new database and sets PrivateBrand to "1".
  SyncFixture() {
    halcyra::demodata::CreateClaimsDatabase(database);
    WriteAccountSettings(sim);
    halcyra::settings::CTWSettFile file;
    file.SetTWSetting("ConnectionString", halcyra::demodata::ConnectionStringFor(database));
    file.SetTWSetting("PrivateBrand", "1");
  }

  // Opens a new connection on each call, so each helper below works on its own connection.
  halcyra::platform::database::Connection Db() {
    return halcyra::platform::database::Connection(
        halcyra::demodata::ConnectionStringFor(database));
  }
  std::string Scalar(const std::string& sql,
                     const std::vector<halcyra::platform::database::Value>& parameters = {}) {
    return ::Scalar(Db(), sql, parameters);
  }
  // The table name is pasted into the SQL unquoted, so it must be a plain name written by the
  // test.
  long Count(const std::string& table) {
    return std::stol(Scalar("SELECT COUNT(*) FROM " + table));
  }
  std::string Setting(const std::string& name) {
    return halcyra::settings::CTWSettFile().GetTWSetting(name);
  }
  // Only an AutomationError from reading counts as absence of the setting; any other exception
  // propagates.
  bool HasSetting(const std::string& name) {
    try {
      Setting(name);
      return true;
    } catch (const halcyra::platform::AutomationError&) {
      return false;
    }
  }
  // Every row of a query as one text.
  std::string Rows(const std::string& sql) { return ::Rows(Db(), sql); }
  // A file the server serves instead of its own data for this test.
  void ServeFile(const std::string& name, const std::string& xml) {
    // The sync subfolder may not exist yet in the simulator's state folder; create_directories
    // does nothing when it already does.
    std::filesystem::create_directories(sim.StateFolder() + "/sync");
    halcyra::platform::WriteFileBytes(sim.StateFolder() + "/sync/" + name, xml);
  }
  // Unlike ServeFile, this writes into the installation home and returns the full path for the
  // test to pass on.
  std::string WriteFile(const std::string& name, const std::string& xml) {
    const std::string path = home.File(name);
    halcyra::platform::WriteFileBytes(path, xml);
    return path;
  }
};
