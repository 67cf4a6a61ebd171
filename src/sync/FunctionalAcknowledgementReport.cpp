// A 999 as a file report: which set, segment and element the clearinghouse refused.
#include "sync/FunctionalAcknowledgementReport.h"

#include <pugixml.hpp>

#include <map>
#include <sstream>

#include "sync/AcknowledgementSegments.h"

namespace halcyra::sync {
namespace {

std::string SegmentProblem(const std::string& code) {  // IK304
  static const std::map<std::string, std::string> kTexts = {
      {"1", "segment ID not known"},
      {"2", "segment not expected here"},
      {"3", "a required segment is missing"},
      {"4", "the loop repeats too often"},
      {"5", "the segment repeats too often"},
      {"6", "segment not part of the transaction set"},
      {"7", "segment out of order"},
      {"8", "the segment has element errors"},
      {"I4", "a segment the guide does not use is present"},
      {"I6", "a segment the guide requires here is missing"},
      {"I7", "the loop occurs too few times"},
      {"I8", "the segment occurs too few times"},
      {"I9", "a segment the guide leaves out here is present"},
  };
  return acknowledgement::CodeText(kTexts, code, "error code");
}

std::string ElementProblem(const std::string& code) {  // IK403
  static const std::map<std::string, std::string> kTexts = {
      {"1", "a required element is missing"},
      {"2", "a conditionally required element is missing"},
      {"3", "too many elements"},
      {"4", "the value is too short"},
      {"5", "the value is too long"},
      {"6", "the value has a character not allowed"},
      {"7", "the code value is not valid"},
      {"8", "the date is not valid"},
      {"9", "the time is not valid"},
      {"10", "elements that exclude each other are both present"},
      {"12", "the element repeats too often"},
      {"13", "too many components"},
      {"I6", "the code value is not used by the guide"},
      {"I9", "an element the guide requires here is missing"},
      {"I10", "an element the guide does not use is present"},
      {"I11", "the element repeats too few times"},
      {"I12", "the value does not match the guide's pattern"},
      {"I13", "an element the guide leaves out here is present"},
  };
  return acknowledgement::CodeText(kTexts, code, "error code");
}

std::string SetStatus(const std::string& status) {  // IK501
  static const std::map<std::string, std::string> kTexts = {
      {"A", "Accepted"}, {"E", "Accepted with errors"}, {"M", "Rejected (authentication)"},
      {"R", "Rejected"}, {"W", "Rejected (assurance)"}, {"X", "Rejected (content unreadable)"},
  };
  return acknowledgement::CodeText(kTexts, status, "error code");
}

std::string GroupStatus(const std::string& status) {  // AK901
  if (status == "P") return "Partially accepted";
  return SetStatus(status);
}

std::string Joined(const std::vector<std::string>& codes) {
  std::string text;
  for (const std::string& code : codes) text += (text.empty() ? "" : " ") + code;
  return text;
}

void Set(pugi::xml_node node, const char* name, const std::string& value) {
  node.append_attribute(name) = value.c_str();
}

void AddError(pugi::xml_node errors, const std::string& name, const std::string& type,
              const std::string& message, const std::string& data, const std::string& level) {
  pugi::xml_node error = errors.append_child("Error");
  Set(error, "Name", name);
  Set(error, "ErrorType", type);
  Set(error, "ErrorMessage", message);
  Set(error, "ErrorData", data);
  Set(error, "ErrorLevel", level);
  Set(error, "ReferenceNumber", "");
  Set(error, "ErrorCode", "0");
}

// The element's reference as people write it: "NM109" for position 9 of NM1.
std::string ElementName(const std::string& segment_id, const std::string& position) {
  const std::string element = position.substr(0, position.find(':'));
  return segment_id + (element.size() == 1 ? "0" : "") + element;
}

long AddFaults(pugi::xml_node errors, const SegmentFault& fault) {
  const std::string where = fault.segment_id + " at position " + fault.position +
                            (fault.loop.empty() ? "" : " in loop " + fault.loop);
  long count = 0;
  if (!fault.code.empty()) {
    AddError(errors, fault.segment_id, "IK3",
             "Segment " + where + ": " + SegmentProblem(fault.code), "", "Segment");
    ++count;
  }
  for (const ElementFault& element : fault.elements) {
    AddError(
        errors, ElementName(fault.segment_id, element.position), "IK4",
        "Element " + element.position +
            (element.data_number.empty() ? "" : " (data element " + element.data_number + ")") +
            " of " + where + ": " + ElementProblem(element.code),
        element.bad_value, "Element");
    ++count;
  }
  return count;
}

long AddSet(pugi::xml_node group, const SetAcknowledgement& set) {
  pugi::xml_node transaction = group.append_child("Transaction");
  Set(transaction, "Transaction_Set", set.set_code);
  Set(transaction, "Control_Number", set.control);
  Set(transaction, "Status", SetStatus(set.status));
  Set(transaction, "Codes", Joined(set.codes));
  pugi::xml_node errors = transaction.append_child("Errors");
  long count = 0;
  for (const SegmentFault& fault : set.faults) count += AddFaults(errors, fault);
  if (set.Rejected() && count == 0) {
    AddError(errors, "IK5", "IK5", "Transaction set " + set.control + " rejected",
             Joined(set.codes), "Set");
    ++count;
  }
  return count;
}

pugi::xml_node AddInterchange(pugi::xml_node info, const FunctionalAcknowledgement& ack,
                              const std::string& batch_control) {
  pugi::xml_node interchange = info.append_child("Interchange");
  // The batch's interchange: sent by the practice, which the 999 answers.
  for (auto [name, value] : {std::pair<const char*, std::string>{"SenderIDQualifier", "ZZ"},
                             {"SenderID", ack.receiver},
                             {"ReceiverIDQualifier", "ZZ"},
                             {"ReceiverID", ack.sender},
                             {"ControlNumber", batch_control},
                             {"IntDate", ack.date},
                             {"IntTime", ack.time},
                             {"AckRequested", "1"},
                             {"UsageIndicator", "P"}})
    Set(interchange, name, value);
  interchange.append_child("Errors");
  return interchange;
}

}  // namespace

notification_store::FileReport FunctionalAcknowledgementReport(const FunctionalAcknowledgement& ack,
                                                               const std::string& batch_control) {
  pugi::xml_document document;
  pugi::xml_node info = document.append_child("FileReport").append_child("FileInfo");
  for (auto [name, value] : {std::pair<const char*, std::string>{"FileID", "0"},
                             {"DocumentName", "999"},
                             {"OrigFileName", "999_" + ack.control_number + ".TXT"},
                             {"OrigFileDate", ack.date},
                             {"SubmittedDate", ack.date},
                             {"FileSize", std::to_string(ack.sets.size()) + " set(s)"},
                             {"ReportTitle", "Implementation Acknowledgement (999)"}})
    Set(info, name, value);
  info.append_child("Errors");
  pugi::xml_node group = AddInterchange(info, ack, batch_control).append_child("Group");
  for (auto [name, value] : {std::pair<const char*, std::string>{"SenderID", ack.receiver},
                             {"ReceiverID", ack.sender},
                             {"GrpDate", ack.date},
                             {"GrpTime", ack.time},
                             {"ControlNumber", ack.group_control},
                             {"GroupVersionNumber", ack.group_version},
                             {"TransactionCount", std::to_string(ack.included)}})
    Set(group, name, value);
  pugi::xml_node group_errors = group.append_child("Errors");
  long count = 0;
  if (ack.status != "A") {
    AddError(group_errors, "AK9", "AK9",
             GroupStatus(ack.status) + ": " + std::to_string(ack.accepted) + " of " +
                 std::to_string(ack.received) + " transaction sets accepted",
             Joined(ack.codes), "Group");
    ++count;
  }
  for (const SetAcknowledgement& set : ack.sets) count += AddSet(group, set);
  Set(info, "ErrorCount", std::to_string(count));
  std::ostringstream out;
  document.document_element().print(out, "", pugi::format_raw | pugi::format_no_declaration);
  return {out.str(), batch_control};
}

}  // namespace halcyra::sync
