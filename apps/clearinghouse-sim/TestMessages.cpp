#include "TestMessages.h"

#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "X12Envelope.h"
#include "connector/envelope/QvlEnvelope.h"

namespace clearinghouse_sim {
namespace {

using halcyra::connector::envelope::QvlEnvelope;

constexpr const char* kDate = "260105";
constexpr const char* kLongDate = "20260105";
constexpr const char* kTime = "1410";

std::string Attribute(const pugi::xml_node& node, const char* name, const char* otherwise) {
  pugi::xml_attribute attribute = node.attribute(name);
  return attribute ? attribute.value() : otherwise;
}

std::string Isa(const std::string& account, const std::string& control) {
  InterchangeHeader header;
  header.sender_qualifier = "ZZ";
  header.sender_id = "HALCYRA01";
  header.receiver_qualifier = "ZZ";
  header.receiver_id = account;
  header.date = kDate;
  header.time = kTime;
  header.control = control;
  return IsaSegment(header);
}

// Error items of an X12 message that the clearinghouse rejected.
void AddInterchangeErrors(QvlEnvelope& envelope, long count, const std::string& acknowledged) {
  for (long i = 1; i <= count; ++i) {
    pugi::xml_node error = envelope.ErrorsNode().append_child("Error");
    error.append_attribute("FileName") = "BATCH.TXT";
    error.append_attribute("FileDate") = "2026-01-05 14:03:00";
    error.append_attribute("FileID") = "5501";
    error.append_attribute("DocumentID") = "0";
    error.append_attribute("IntCtrlNumber") = acknowledged.c_str();
    error.append_attribute("ReferenceNumber") = "";
    error.append_attribute("ErrorCode") = "0";
    error.append_attribute("Name") = "ISA";
    error.append_attribute("ErrorMessage") =
        ("Interchange rejected: error " + std::to_string(i) + " in the envelope").c_str();
    error.append_attribute("DataElement") = "ISA13";
    error.append_attribute("ErrorData") = acknowledged.c_str();
    error.append_attribute("ErrorLevel") = "1";
  }
}

TestMessage X12(const std::vector<std::string>& segments, const pugi::xml_node& request,
                const std::string& account, const std::string& control) {
  QvlEnvelope envelope;
  WriteX12Message(envelope, segments, control, account, std::string(kLongDate) + " 14:10:00");
  AddInterchangeErrors(envelope, request.attribute("Errors").as_int(0),
                       Attribute(request, "Interchange", "000000001"));
  return {envelope.EnvelopeXML(), control};
}

// The file report of a notification: one claim item per ReferenceNumber, with its
// errors.
void AddFileReport(QvlEnvelope& envelope, const pugi::xml_node& request,
                   const std::string& interchange) {
  pugi::xml_node report = envelope.ReportData().append_child("FileReport");
  pugi::xml_node info = report.append_child("FileInfo");
  long errors = 0;
  for (pugi::xml_node item : request.children("Error"))
    if (std::string_view(item.attribute("ErrorCode").value()) != "1") ++errors;
  for (auto [name, value] :
       std::vector<std::pair<const char*, std::string>>{{"FileID", "5501"},
                                                        {"DocumentName", "X12 Interchange"},
                                                        {"OrigFileName", "BATCH.TXT"},
                                                        {"OrigFileDate", "2026-01-05 14:03:00"},
                                                        {"SubmittedDate", "2026-01-05 14:05:12"},
                                                        {"FileSize", "2817"},
                                                        {"ErrorCount", std::to_string(errors)}})
    info.append_attribute(name) = value.c_str();
  info.append_child("Errors");
  pugi::xml_node isa = info.append_child("Interchange");
  for (auto [name, value] : std::vector<std::pair<const char*, std::string>>{
           {"SenderIDQualifier", "ZZ"},
           {"SenderID", "593456789"},
           {"ReceiverIDQualifier", "ZZ"},
           {"ReceiverID", "HALCYRA01"},
           {"ControlNumber", Attribute(request, "ReportInterchange", interchange.c_str())},
           {"IntDate", kDate},
           {"IntTime", kTime},
           {"AckRequested", "1"},
           {"UsageIndicator", "P"}})
    isa.append_attribute(name) = value.c_str();
  isa.append_child("Errors");
  pugi::xml_node group = isa.append_child("Group");
  group.append_attribute("SenderID") = "593456789";
  group.append_attribute("ReceiverID") = "HALCYRA01";
  group.append_attribute("GrpDate") = kLongDate;
  group.append_attribute("GrpTime") = kTime;
  group.append_attribute("ControlNumber") = "1";
  group.append_attribute("GroupVersionNumber") = "004010X098A1";
  group.append_attribute("TransactionCount") = "1";
  group.append_child("Errors");
  pugi::xml_node transaction = group.append_child("Transaction");
  transaction.append_attribute("Transaction_Set") = "837";
  transaction.append_attribute("Control_Number") = "0001";
  transaction.append_child("Errors");
  pugi::xml_node destination = transaction.append_child("Destination");
  destination.append_attribute("Payer_Name") = "Medicare Part B Florida";
  std::map<std::string, pugi::xml_node> items;
  for (pugi::xml_node error : request.children("Error")) {
    const std::string claim = error.attribute("ReferenceNumber").value();
    pugi::xml_node& item = items[claim];
    if (!item) {
      item = destination.append_child("Item");
      item.append_attribute("Claim_Number") = claim.c_str();
      item.append_child("Errors");
    }
    pugi::xml_node copy = item.child("Errors").append_child("Error");
    for (const char* name : {"Name", "ErrorMessage", "ErrorData", "ErrorLevel", "ErrorCode"})
      copy.append_attribute(name) = error.attribute(name).value();
    copy.append_attribute("ErrorType") = "HIPAA";
    copy.append_attribute("ReferenceNumber") = claim.c_str();
  }
}

TestMessage Notification(const pugi::xml_node& request, const std::string& account) {
  const std::string interchange = Attribute(request, "Interchange", "000000001");
  QvlEnvelope envelope;
  envelope.Header().SetMsgDocID(Attribute(request, "DocID", "1"));
  envelope.Header().SetMsgDateTime("2026-01-05 14:20:00");
  envelope.Header().SetMsgUserName(account);
  envelope.Header().SetMsgControlNumber(interchange);
  envelope.SetProperty("DocCode", Attribute(request, "DocCode", "QVLNOTIFMSG"));
  envelope.SetProperty("OrigCtrlNumber", interchange);
  envelope.SetProperty("OrigFileName", "BATCH.TXT");
  envelope.Body().SetBodyRowDelimiter("2");
  envelope.Body().SetBodySize("0");
  // The items as the test wrote them: a test leaves out what it wants missing.
  for (pugi::xml_node error : request.children("Error")) envelope.ErrorsNode().append_copy(error);
  if (std::string_view(request.attribute("Report").value()) != "0")
    AddFileReport(envelope, request, interchange);
  return {envelope.EnvelopeXML(), interchange};
}

}  // namespace

std::optional<TestMessage> BuildTestMessage(const pugi::xml_node& request,
                                            const std::string& account, long control_number) {
  const std::string kind = request.name();
  if (kind == "Notification") return Notification(request, account);

  const std::string control =
      Attribute(request, "ControlNumber", ControlNumberText(control_number).c_str());
  const std::string acknowledged = Attribute(request, "Interchange", "000000001");
  const std::string group = std::to_string(control_number % 1000000000);
  const std::string isa = Isa(account, control);
  const std::string iea = "IEA*1*" + control;

  if (kind == "TA1") {
    const bool rejected = request.attribute("Errors").as_int(0) > 0;
    return X12({isa,
                "TA1*" + acknowledged + "*" + kDate + "*" + kTime + "*" + (rejected ? "R" : "A") +
                    "*" + (rejected ? "022" : "000"),
                "IEA*0*" + control},
               request, account, control);
  }
  if (kind == "FA") {
    const bool accepted = request.attribute("Accepted").as_bool(true);
    int sets = request.attribute("Sets").as_int(1);
    std::vector<std::string> segments = {
        isa, GsSegment({"FA", "HALCYRA01", account, kLongDate, kTime, group, "004010"}),
        "ST*997*0001", "AK1*HC*" + Attribute(request, "Group", acknowledged.c_str())};
    int accepted_sets = accepted ? sets : 0;
    if (request.child("Set")) {
      // One result per transaction set: <Set Control="0001" Accepted="0" Code="4"/>.
      sets = accepted_sets = 0;
      for (pugi::xml_node set : request.children("Set")) {
        const bool ok = set.attribute("Accepted").as_bool(true);
        ++sets;
        accepted_sets += ok ? 1 : 0;
        segments.push_back("AK2*" + Attribute(set, "Code", "837") + "*" +
                           Attribute(set, "Control", "0001"));
        segments.push_back(ok ? "AK5*A" : "AK5*R*" + Attribute(set, "Error", "5"));
      }
    } else {
      for (int i = 1; i <= sets; ++i) {
        char set_control[16];
        std::snprintf(set_control, sizeof set_control, "%04d", i);
        segments.push_back(std::string("AK2*837*") + set_control);
        segments.push_back(accepted ? "AK5*A" : "AK5*R*5");
      }
    }
    const std::string count = std::to_string(sets);
    const bool all = accepted_sets == sets;
    segments.push_back("AK9*" +
                       std::string(all                 ? "A"
                                   : accepted_sets > 0 ? "P"
                                                       : "R") +
                       "*" + count + "*" + count + "*" + std::to_string(accepted_sets));
    segments.push_back(SeSegment(segments, 2, "0001"));
    segments.push_back("GE*1*" + group);
    segments.push_back(iea);
    return X12(segments, request, account, control);
  }
  if (kind == "Status") {
    const std::string set = Attribute(request, "Set", "277");
    return X12(
        {isa, GsSegment({"HN", "HALCYRA01", account, kLongDate, kTime, group, "004010X093A1"}),
         "ST*" + set + "*0001",
         "BHT*0010*08*" + acknowledged + "*" + kLongDate + "*" + kTime + "*DG", "HL*1**20*1",
         "NM1*PR*2*MEDICARE PART B FLORIDA*****PI*00590", "SE*5*0001", "GE*1*" + group, iea},
        request, account, control);
  }
  return std::nullopt;
}

}  // namespace clearinghouse_sim
