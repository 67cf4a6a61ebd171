#pragma once

// A fresh installation for the synchronizer: the simulated clearinghouse with the
// practice's account, settings pointing at it, and an empty claims database.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "SimulatorProcess.h"
#include "TempFolder.h"
#include "connector/CSettings.h"
#include "demodata/ClaimsSchema.h"
#include "platform/FileIo.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"
#include "sync/CSyncData.h"

inline constexpr const char* kSyncUser = "practice1";
inline constexpr const char* kSyncPassword = "Bayside#2026";

// Every event as a line ("task D 2 0", "overall U 25", "error D 2 text"); a listener
// may cancel through `cancel_when`, which sees the line about to be answered.
struct EventLog : halcyra::sync::CSyncDataEvents {
  std::vector<std::string> lines;
  std::function<bool(const std::string&)> cancel_when;

  static std::string Phase(halcyra::sync::TASK_TYPE type) {
    return type == halcyra::sync::TT_DOWNLOAD ? "D" : "U";
  }
  static std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  void OnTaskProgress(halcyra::sync::TASK_TYPE type, halcyra::sync::SYNC_TASKS task, double percent,
                      bool& cancel) override {
    lines.push_back("task " + Phase(type) + " " + std::to_string(task) + " " + Number(percent));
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

  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : lines)
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }
};

struct SyncFixture : ::testing::Test {
  SimulatorProcess sim{SimulatorProcess::Accounts{{kSyncUser, kSyncPassword}}};
  TempFolder home;
  ScopedEnv home_env{"HALCYRA_HOME", home.path()};
  ScopedEnv ca_env{"HALCYRA_BROKER_CAFILE", sim.CertFile()};
  std::string database = home.File("claims.db");

  SyncFixture() {
    halcyra::demodata::CreateClaimsDatabase(database);
    halcyra::connector::CSettings settings;
    settings.SetServerName(sim.Host());
    settings.SetSSL(true);
    settings.SetUserName(kSyncUser);
    settings.SetPassword(kSyncPassword);
    halcyra::settings::CTWSettFile file;
    file.SetTWSetting("ConnectionString", halcyra::demodata::ConnectionStringFor(database));
    file.SetTWSetting("PrivateBrand", "1");
  }

  halcyra::platform::database::Connection Db() {
    return halcyra::platform::database::Connection(
        halcyra::demodata::ConnectionStringFor(database));
  }
  std::string Scalar(const std::string& sql,
                     const std::vector<halcyra::platform::database::Value>& parameters = {}) {
    return Db().OpenRecordset(sql, parameters).Field(0);
  }
  long Count(const std::string& table) {
    return std::stol(Scalar("SELECT COUNT(*) FROM " + table));
  }
  std::string Setting(const std::string& name) {
    return halcyra::settings::CTWSettFile().GetTWSetting(name);
  }
  bool HasSetting(const std::string& name) {
    try {
      Setting(name);
      return true;
    } catch (const halcyra::platform::AutomationError&) {
      return false;
    }
  }
  // Every row of a query as one text.
  std::string Rows(const std::string& sql) {
    std::string out;
    for (auto rows = Db().OpenRecordset(sql); !rows.IsEOF(); rows.MoveNext()) {
      for (int i = 0; i < rows.FieldCount(); ++i) out += rows.Field(i) + "|";
      out += "\n";
    }
    return out;
  }
  // A file the server serves instead of its own data for this test.
  void ServeFile(const std::string& name, const std::string& xml) {
    std::filesystem::create_directories(sim.StateFolder() + "/sync");
    halcyra::platform::WriteFileBytes(sim.StateFolder() + "/sync/" + name, xml);
  }
  std::string WriteFile(const std::string& name, const std::string& xml) {
    const std::string path = home.File(name);
    halcyra::platform::WriteFileBytes(path, xml);
    return path;
  }
};
