/*
 * Fills the installation's claims.db with demo data and reads it back, each read through a new
 * connection.
 */
#include "DemoInstallation.h"

#include "QueryText.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoSettings.h"
#include "settings/CTWSettFile.h"

using halcyra::platform::database::Connection;
using halcyra::platform::database::Value;

void DemoInstallation::Generate(const halcyra::demodata::DemoDataOptions& options) {
  // The summary is stored first because the settings are written from it together with the
  // database path.
  summary = halcyra::demodata::GenerateDemoDatabase(database, options);
  halcyra::settings::CTWSettFile settings;
  halcyra::demodata::WriteInstallationSettings(settings, database, summary);
}

// Each call opens a new connection from the path's connection string.
Connection DemoInstallation::Db() const {
  return Connection(halcyra::demodata::ConnectionStringFor(database));
}

std::string DemoInstallation::Scalar(const std::string& sql,
                                     const std::vector<Value>& parameters) const {
  return ::Scalar(Db(), sql, parameters);
}

std::string DemoInstallation::Statuses() const {
  std::string text;
  // One connection serves both recordsets, so the per-batch claims query runs while the batch
  // recordset is still open.
  Connection db = Db();
  for (auto batches = db.OpenRecordset("SELECT BatchID, Status FROM ClaimBatches ORDER BY BatchID");
       !batches.IsEOF(); batches.MoveNext()) {
    text += batches.Field("BatchID") + " " + batches.Field("Status") + ":";
    for (auto claims =
             db.OpenRecordset("SELECT Status FROM Claims WHERE BatchID = ? ORDER BY ClaimID",
                              {std::stoll(batches.Field("BatchID"))});
         !claims.IsEOF(); claims.MoveNext())
      text += " " + claims.Field("Status");
    text += "\n";
  }
  return text;
}
