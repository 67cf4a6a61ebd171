#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "platform/database/Connection.h"

// What the clearinghouse said about each claim batch, as the report viewer shows it.
namespace halcyralink {

// One batch the clearinghouse said something about.
struct BatchReportEntry {
  std::string batch_id;
  std::string batch_number;
  std::string status;
  std::string control_number;
  bool file_report = false;  // a file report is stored on it (else only error items)
};

// Every batch with a stored file report or error items for its interchange, by
// BatchID.
std::vector<BatchReportEntry> BatchesWithReports(halcyra::platform::database::Connection& db);

// The report of one batch: the file report stored on it (with the claim results of a
// 277CA for its interchange as errors of the file), else its interchange's error
// items as a flat error list (file name "Batch NUMBER", the batch's status date).
// False when the clearinghouse has said nothing about it yet; UserError when there is
// no such batch.
bool LoadBatchReport(halcyra::platform::database::Connection& db, const std::string& batch_id,
                     pugi::xml_document& report);

}  // namespace halcyralink
