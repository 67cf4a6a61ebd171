#pragma once

// An installation in a fresh temporary folder, for one test: HALCYRA_HOME and
// LocalAppData name the folder while the object lives, and Generate fills its
// claims.db with demo data and points the settings at it. Link
// HalcyraTestInstallation. It changes the process's environment, so one at a time;
// not thread-safe.
//
//   DemoInstallation installation({.claims = 6, .claims_per_batch = 3});
//   installation.Scalar("SELECT COUNT(*) FROM Claims");   // "6"

#include <string>
#include <vector>

#include "InstallationHome.h"
#include "ScopedEnv.h"
#include "demodata/DemoData.h"
#include "platform/database/Connection.h"

// Twelve claims in three batches of four, two of which the clearinghouse rejects:
// claim 5's total is not the sum of its lines, claim 12 repeats claim 1's number.
inline constexpr halcyra::demodata::DemoDataOptions kTwelveClaimsWithRejections{
    .seed = 7, .claims = 12, .claims_per_batch = 4, .rejections = true};
// Their Statuses() once the clearinghouse's claim results are applied.
inline constexpr const char* kTwelveClaimsResults =
    "1 P: P P P P\n"
    "2 X: X P P P\n"
    "3 P: P P P D\n";

class DemoInstallation {
 public:
  DemoInstallation() = default;
  explicit DemoInstallation(const halcyra::demodata::DemoDataOptions& options) {
    Generate(options);
  }
  DemoInstallation(const DemoInstallation&) = delete;
  DemoInstallation& operator=(const DemoInstallation&) = delete;

  // A new claims.db with the options' data, and the settings that point at it.
  void Generate(const halcyra::demodata::DemoDataOptions& options);

  halcyra::platform::database::Connection Db() const;
  // The first field of the query's first row.
  std::string Scalar(const std::string& sql,
                     const std::vector<halcyra::platform::database::Value>& parameters = {}) const;
  // A line per batch: its ID and status, then its claims' statuses
  // ("2 X: X P P P").
  std::string Statuses() const;

  InstallationHome home;
  std::string database = home.File("claims.db");
  halcyra::demodata::DemoDataSummary summary;

 private:
  ScopedEnv app_data_env_{"LocalAppData", home.path()};
};
