// Error items of notifications to ErrorLog, file reports to their claim batch.
#include "sync/NotificationStore.h"

#include <map>
#include <sstream>
#include <tuple>

#include "platform/AutomationError.h"
#include "platform/ContentDigest.h"
#include "platform/Utf8.h"
#include "platform/database/Recordset.h"

namespace halcyra::sync::notification_store {
namespace {

constexpr const char* kSource = "SaveNotificationErrors";

std::string Required(const pugi::xml_node& item, const char* name) {
  pugi::xml_attribute attribute = item.attribute(name);
  if (!attribute)
    platform::RaisePlatformError(platform::kInvalidUseOfNull, kSource,
                                 std::string("error item without ") + name);
  return attribute.value();
}

std::string Optional(const pugi::xml_node& item, const char* name) {
  return item.attribute(name).value();
}

// Everything that makes a row, for comparing rows exactly (the columns themselves
// compare without regard to case).
using RowKey = std::tuple<std::string, std::string, std::string, std::string, std::string,
                          std::string, std::string, std::string, long>;

RowKey KeyOf(const ErrorItem& item) {
  return {item.message,      item.name,
          item.data_element, item.error_data,
          item.error_level,  item.int_ctrl_number,
          item.document_id,  item.reference_number,
          item.code};
}

}  // namespace

bool ErrorItem::SameRow(const ErrorItem& other) const {
  return KeyOf(*this) == KeyOf(other);
}

long StoredErrorCode(std::string_view error_message, std::string_view error_code) {
  if (platform::UpperCase(error_message).find(platform::UpperCase(kDuplicateClaimSentence)) !=
      std::string::npos)
    return 2;
  return error_code == "0" ? 1 : 0;
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken)
    platform::NextCodePoint(text, pos);
  return std::string(text.substr(0, pos));
}

std::vector<ErrorItem> ReadErrorItems(const pugi::xml_node& ErrorList) {
  std::vector<ErrorItem> items;
  for (pugi::xml_node node = ErrorList.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    // Texts are stored as they came (quotes included), cut to their columns.
    const std::string message = Required(node, "ErrorMessage");
    ErrorItem item;
    item.message = FirstCharacters(message, 255);
    item.name = FirstCharacters(Required(node, "Name"), 50);
    item.data_element = FirstCharacters(Required(node, "DataElement"), 50);
    item.error_data = FirstCharacters(Required(node, "ErrorData"), 255);
    item.error_level = Required(node, "ErrorLevel");
    item.event_ctrl_number = Optional(node, "IntCtrlNumber");
    item.event_reference = Optional(node, "ReferenceNumber");
    item.int_ctrl_number = FirstCharacters(item.event_ctrl_number, 20);
    item.document_id = FirstCharacters(Optional(node, "DocumentID"), 15);
    item.reference_number = FirstCharacters(item.event_reference, 30);
    item.code = StoredErrorCode(message, Optional(node, "ErrorCode"));
    items.push_back(std::move(item));
  }
  return items;
}

std::string MessageIdentity(const std::vector<std::string>& header,
                            const std::vector<ErrorItem>& items) {
  platform::ContentDigest digest;
  for (const std::string& field : header) digest.AddField(field);
  for (const ErrorItem& item : items) {
    for (const std::string* field :
         {&item.message, &item.name, &item.data_element, &item.error_data, &item.error_level,
          &item.event_ctrl_number, &item.document_id, &item.event_reference})
      digest.AddField(*field);
    digest.AddField(std::to_string(item.code));
  }
  return digest.Hex();
}

long SaveNotificationErrors(platform::database::Connection& connection,
                            const std::vector<ErrorItem>& items) {
  // The rows already there for the control numbers of these items, counted per row.
  std::map<RowKey, long> present;
  std::map<std::string, bool> read;
  for (const ErrorItem& item : items) {
    if (read[item.int_ctrl_number]) continue;
    read[item.int_ctrl_number] = true;
    auto rows = connection.OpenRecordset(
        "SELECT Message, [Name], DataElement, ErrorData, ErrorLevel, IntCtrlNumber, DocumentID, "
        "ReferenceNumber, ErrorCode FROM ErrorLog WHERE IntCtrlNumber = ?",
        {item.int_ctrl_number});
    for (; !rows.IsEOF(); rows.MoveNext()) {
      long code = 0;
      try {
        code = std::stol(rows.Field(8));
      } catch (const std::exception&) {
        code = -1;  // a row of someone else's that matches none of ours
      }
      ++present[{rows.Field(0), rows.Field(1), rows.Field(2), rows.Field(3), rows.Field(4),
                 rows.Field(5), rows.Field(6), rows.Field(7), code}];
    }
  }

  auto insert = connection.Prepare(
      "INSERT INTO ErrorLog (Message, [Name], DataElement, ErrorData, ErrorLevel, IntCtrlNumber, "
      "DocumentID, ReferenceNumber, ErrorCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  long inserted = 0;
  for (const ErrorItem& item : items) {
    long& already = present[KeyOf(item)];
    if (already > 0) {
      --already;
      continue;
    }
    insert.Execute({item.message, item.name, item.data_element, item.error_data, item.error_level,
                    item.int_ctrl_number, item.document_id, item.reference_number, item.code});
    ++inserted;
  }
  return inserted;
}

std::optional<FileReport> FindFileReport(const pugi::xml_node& ReportDocument) {
  pugi::xml_node report;
  if (std::string_view(ReportDocument.name()) == "FileReport")
    report = ReportDocument;
  else
    report = ReportDocument.select_node(".//FileReport").node();
  if (!report) return std::nullopt;
  std::ostringstream out;
  report.print(out, "", pugi::format_raw | pugi::format_no_declaration);
  return FileReport{
      out.str(), report.child("FileInfo").child("Interchange").attribute("ControlNumber").value()};
}

long SaveFileReport(platform::database::Connection& connection, const FileReport& report) {
  // Without a number the lookup would find the batches that have none yet.
  if (report.control_number.empty()) return 0;
  auto batch = connection.OpenRecordset(
      "SELECT MAX(BatchID) AS BatchID FROM ClaimBatches WHERE InterchangeControlNumber = ?",
      {report.control_number});
  const std::string id_text = batch.IsEOF() ? std::string() : batch.Field("BatchID");
  batch.Close();
  long batch_id = 0;
  try {
    batch_id = id_text.empty() ? 0 : std::stol(id_text);
  } catch (const std::exception&) {
    batch_id = 0;
  }
  if (batch_id <= 0) return 0;
  const long long changed = connection.Execute(
      "UPDATE ClaimBatches SET FileReportXML = ? WHERE BatchID = " + std::to_string(batch_id) +
          " AND (FileReportXML IS NULL OR FileReportXML <> ? COLLATE BINARY)",
      {report.xml, report.xml});
  return changed > 0 ? batch_id : 0;
}

bool BatchCarries(platform::database::Connection& connection, const std::string& control_number) {
  if (control_number.empty()) return false;
  return !connection
              .OpenRecordset("SELECT BatchID FROM ClaimBatches WHERE InterchangeControlNumber = ?",
                             {control_number})
              .IsEOF();
}

}  // namespace halcyra::sync::notification_store
