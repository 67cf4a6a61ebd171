#include "BatchReports.h"

#include "ExitCodes.h"

namespace halcyralink {

using namespace halcyra::platform;

namespace {

// ErrorLog rows of the batch's interchange, in the order they came.
constexpr const char* kErrorItems =
    "SELECT Message, [Name], ErrorData, IntCtrlNumber, DocumentID, ReferenceNumber, ErrorCode "
    "FROM ErrorLog WHERE IntCtrlNumber = ? AND IntCtrlNumber <> '' ORDER BY ErrorLogID";

// The claim results of a 277CA (ErrorLog rows of its STCs) for the interchange.
constexpr const char* kClaimResults =
    "SELECT Message, ErrorData, ErrorLevel, DocumentID, ReferenceNumber FROM ErrorLog "
    "WHERE IntCtrlNumber = ? AND [Name] = 'STC' ORDER BY ErrorLogID";

// A 999's report says which sets were refused; the 277CA's claim results, stored as
// rows, join it as errors of the file so one report tells the whole batch.
void AddClaimResults(database::Connection& db, const std::string& control_number,
                     pugi::xml_node file_info) {
  pugi::xml_node errors = file_info.child("Errors");
  if (!errors) errors = file_info.prepend_child("Errors");
  for (database::Recordset rows = db.OpenRecordset(kClaimResults, {control_number}); !rows.IsEOF();
       rows.MoveNext()) {
    pugi::xml_node error = errors.append_child("Error");
    for (auto [name, value] :
         {std::pair<const char*, std::string>{"Name", "STC"},
          {"ErrorType", "277CA"},
          {"ErrorMessage", rows.Field("Message")},
          {"ErrorData", rows.Field("ErrorData") + " trace " + rows.Field("DocumentID")},
          {"ErrorLevel", rows.Field("ErrorLevel")},
          {"ReferenceNumber", rows.Field("ReferenceNumber")},
          {"ErrorCode", rows.Field("ErrorLevel") == "0" ? "1" : "0"}})
      error.append_attribute(name) = value.c_str();
  }
}

}  // namespace

std::vector<BatchReportEntry> BatchesWithReports(database::Connection& db) {
  std::vector<BatchReportEntry> entries;
  for (database::Recordset rows = db.OpenRecordset(
           "SELECT BatchID, BatchNumber, Status, InterchangeControlNumber, "
           "IIf(IsNull(FileReportXML) OR FileReportXML = '', 0, 1) AS HasReport FROM ClaimBatches "
           "WHERE (FileReportXML IS NOT NULL AND FileReportXML <> '') OR EXISTS (SELECT 1 FROM "
           "ErrorLog WHERE ErrorLog.IntCtrlNumber = ClaimBatches.InterchangeControlNumber AND "
           "ErrorLog.IntCtrlNumber <> '') ORDER BY BatchID");
       !rows.IsEOF(); rows.MoveNext())
    entries.push_back({rows.Field("BatchID"), rows.Field("BatchNumber"), rows.Field("Status"),
                       rows.Field("InterchangeControlNumber"), rows.Field("HasReport") == "1"});
  return entries;
}

bool LoadBatchReport(database::Connection& db, const std::string& batch_id,
                     pugi::xml_document& report) {
  long long id = 0;
  try {
    id = std::stoll(batch_id);
  } catch (const std::exception&) {
    throw UserError("--batch takes a batch number from `batches`, not \"" + batch_id + "\"");
  }
  database::Recordset batch = db.OpenRecordset(
      "SELECT BatchNumber, StatusDate, InterchangeControlNumber, FileReportXML FROM ClaimBatches "
      "WHERE BatchID = ?",
      {id});
  if (batch.IsEOF()) throw UserError("there is no batch " + batch_id);
  const std::string stored = batch.Field("FileReportXML");
  if (!stored.empty()) {
    if (!report.load_string(stored.c_str()) || !report.document_element())
      throw std::runtime_error("the report stored on batch " + batch_id + " cannot be read");
    if (pugi::xml_node info = report.child("FileReport").child("FileInfo"))
      AddClaimResults(db, batch.Field("InterchangeControlNumber"), info);
    return true;
  }
  pugi::xml_node list = report.append_child("ErrorFile");
  for (database::Recordset items =
           db.OpenRecordset(kErrorItems, {batch.Field("InterchangeControlNumber")});
       !items.IsEOF(); items.MoveNext()) {
    pugi::xml_node error = list.append_child("Error");
    for (auto [name, value] :
         {std::pair<const char*, std::string>{"FileName", "Batch " + batch.Field("BatchNumber")},
          {"FileDate", batch.Field("StatusDate")},
          {"FileID", batch_id},
          {"DocumentID", items.Field("DocumentID")},
          {"IntCtrlNumber", items.Field("IntCtrlNumber")},
          {"GroupSenderID", ""},
          {"ReferenceNumber", items.Field("ReferenceNumber")},
          {"ErrorCode", items.Field("ErrorCode")},
          {"Name", items.Field("Name")},
          {"ErrorMessage", items.Field("Message")},
          {"ErrorData", items.Field("ErrorData")}})
      error.append_attribute(name) = value.c_str();
  }
  return static_cast<bool>(list.first_child());
}

}  // namespace halcyralink
