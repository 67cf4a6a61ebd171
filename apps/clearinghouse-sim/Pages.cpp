#include "Pages.h"

#include "connector/mClteUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "Acknowledgements.h"
#include "Answers5010.h"
#include "ClaimReview.h"
#include "ReferenceData.h"
#include "TestMessages.h"
#include "XmlReplies.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/StopPoint.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {
namespace {

// Keeps CR characters in values: envelopes carry them in segment texts.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

bool Parse(pugi::xml_document& document, const std::string& text, std::string& error) {
  pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) error = result.description();
  return static_cast<bool>(result);
}

// The request's user name must be the authenticated account's when it is given.
bool SameUser(const pugi::xml_node& node, const std::string& account) {
  pugi::xml_attribute user = node.attribute("UN");
  return !user || halcyra::platform::EqualsIgnoreCase(user.as_string(), account);
}

const char* kWrongUser = "The user name does not match the account";

}  // namespace

Pages::Pages(AccountStore& accounts, MessageStore& messages, std::string data_folder,
             std::string state_folder, bool auto_ack, bool claim_results)
    : accounts_(accounts),
      messages_(messages),
      data_folder_(std::move(data_folder)),
      state_folder_(std::move(state_folder)),
      auto_ack_(auto_ack),
      claim_results_(claim_results),
      submissions_(state_folder_ + "/submissions"),
      ack_controls_(state_folder_ + "/ack-control.txt", 900000001),
      files_(state_folder_),
      catalogs_(state_folder_) {
  FinishSubmissions();
}

std::optional<std::string> Pages::Handle(const std::string& account, const std::string& path,
                                         const std::string& body) {
  const std::string page = halcyra::platform::AsciiLowerCase(path);
  // The formatted-body page answers in text: its failures too, never as HTTP 500.
  if (page == "/qvlhipaaeng/submitformattedbody.asp") {
    try {
      return files_.FormattedChunk(account, body);
    } catch (const std::exception& error) {
      return std::string("ERROR: ") + error.what();
    }
  }
  if (page == "/qvlhipaaeng/qvldocformsubmit.asp") return DocumentSubmit(account, body);
  if (page == "/qvlhipaaeng/qvlmainrec.asp") return files_.FilePart(account, body);
  if (page == "/qvlhipaaeng/qvldirlist.asp") return DirList(account, body);
  if (page == "/qvlhipaaeng/qvlcatalogs.asp") return Catalogs(account, body);
  if (page == "/qvlhipaaeng/qvlgetintdocs.asp") return InterchangeDocuments(account, body);
  if (page == "/qvlhipaaeng/qvlchgpwd.asp") return ChangePassword(account, body);
  if (page == "/qvlhipaaeng/qvclaimsyncprof.asp") return Synchronization(account, body);
  return std::nullopt;
}

std::string Pages::DocumentSubmit(const std::string& account, const std::string& body) {
  pugi::xml_document document;
  std::string error;
  if (!Parse(document, body, error) || !document.document_element())
    return StatusReply("Reply", "2", "Invalid document: " + error);
  const InterchangeReview review = ReviewInterchange(document.document_element());
  const std::string accepted = StatusReply("Reply", "0", "Document accepted");
  if (review.control_number.empty()) return accepted;  // nothing to acknowledge

  std::lock_guard lock(submit_mutex_);
  // The same interchange again (the client did not learn the outcome of its post):
  // the first answer, and nothing processed or billed twice.
  const std::string digest = SubmissionStore::Digest(body);
  const bool keyed = review.control_number.size() == 9;
  if (keyed) {
    if (auto first = submissions_.Find(account, review.control_number))
      return first->digest == digest
                 ? first->reply
                 : StatusReply("Reply", "11",
                               "Interchange control number " + review.control_number +
                                   " was already used for another document");
  }
  std::vector<std::string> numbers;                           // accepted now
  std::vector<bool> duplicates(review.claims.size(), false);  // accepted before
  if (review.InterchangeAccepted()) {
    std::set<std::string> rejected_sets;
    for (const ReviewedSet& set : review.sets)
      if (!set.accepted) rejected_sets.insert(set.control);
    for (std::size_t i = 0; i < review.claims.size(); ++i) {
      const ReviewedClaim& claim = review.claims[i];
      if (claim.number.empty() || rejected_sets.count(claim.set_control)) continue;
      const bool seen = submissions_.ClaimAccepted(account, claim.number) ||
                        std::any_of(numbers.begin(), numbers.end(), [&](const std::string& n) {
                          return halcyra::platform::EqualsIgnoreCase(n, claim.number);
                        });
      if (seen)
        duplicates[i] = true;
      else if (claim.reasons.empty())
        numbers.push_back(claim.number);
    }
  }
  std::vector<std::string> answers;
  if (claim_results_)
    answers = ClaimResultMessages(account, review, duplicates);
  else if (auto_ack_)
    answers = AcknowledgementEnvelopes(document.document_element(), NextAckControlNumber());
  std::vector<SubmissionStore::QueuedMessage> pending;
  std::int64_t id =
      answers.empty() ? 0 : messages_.ReserveIds(static_cast<std::int64_t>(answers.size()));
  for (std::string& envelope : answers) pending.push_back({id++, std::move(envelope)});
  // The record with its answers is the step's durable point: a kill after it is
  // finished at the next start (FinishSubmissions), a kill before it leaves nothing.
  if (keyed)
    submissions_.Record(account, review.control_number, digest, accepted, numbers, pending);
  halcyra::platform::StopPoint("sim-submission-recorded");
  for (const auto& message : pending) messages_.Place(account, message.id, message.envelope_xml);
  halcyra::platform::StopPoint("sim-answers-placed");
  if (keyed) submissions_.Finished(account, review.control_number);
  for (const auto& message : pending) messages_.Publish(account, message.id, message.envelope_xml);
  return accepted;
}

void Pages::FinishSubmissions() {
  for (const auto& record : submissions_.UnfinishedRecords()) {
    for (const auto& message : record.pending)
      messages_.Place(record.account, message.id, message.envelope_xml);
    submissions_.Finished(record.account, record.control_number);
    for (const auto& message : record.pending)
      messages_.Publish(record.account, message.id, message.envelope_xml);
  }
}

std::vector<std::string> Pages::ClaimResultMessages(const std::string& account,
                                                    const InterchangeReview& review,
                                                    const std::vector<bool>& duplicates) {
  using halcyra::connector::envelope::QvlEnvelope;
  std::vector<std::string> answers;
  const std::string& isa13 = review.control_number;
  std::string document_id = isa13.substr(std::min(isa13.find_first_not_of('0'), isa13.size()));
  if (document_id.empty()) document_id = "0";
  auto put = [&](const pugi::xml_node& description) {
    auto message = BuildTestMessage(description, account, TakeControlNumber());
    if (message) answers.push_back(std::move(message->envelope_xml));
  };
  auto item = [&](pugi::xml_node parent, const std::string& claim, const char* code,
                  const Finding& finding, const char* level) {
    pugi::xml_node error = parent.append_child("Error");
    error.append_attribute("IntCtrlNumber") = isa13.c_str();
    error.append_attribute("DocumentID") = document_id.c_str();
    error.append_attribute("ReferenceNumber") = claim.c_str();
    error.append_attribute("ErrorCode") = code;
    error.append_attribute("ErrorMessage") = finding.message.c_str();
    error.append_attribute("Name") = finding.segment.c_str();
    error.append_attribute("DataElement") = finding.element.c_str();
    error.append_attribute("ErrorData") = finding.data.c_str();
    error.append_attribute("ErrorLevel") = level;
  };

  // The TA1; an inconsistent envelope rejects the whole interchange, with its reasons.
  std::string ta1_xml;
  if (review.Is5010()) {
    const ReplyControl reply = ReplyFor(review, TakeControlNumber());
    ta1_xml = AnswerMessage(Ta1Interchange(review, reply), reply, account);
  } else {
    pugi::xml_document ta1;
    pugi::xml_node ta1_node = ta1.append_child("TA1");
    ta1_node.append_attribute("Interchange") = isa13.c_str();
    ta1_node.append_attribute("Errors") = std::to_string(review.envelope_errors.size()).c_str();
    if (auto message = BuildTestMessage(ta1_node, account, TakeControlNumber()))
      ta1_xml = std::move(message->envelope_xml);
  }
  if (!review.envelope_errors.empty()) {
    QvlEnvelope envelope;
    envelope.LoadXML(ta1_xml);
    pugi::xml_node errors = envelope.ErrorsNode();
    while (errors.first_child()) errors.remove_child(errors.first_child());
    for (const Finding& finding : review.envelope_errors) item(errors, "", "0", finding, "1");
    envelope.SetErrorCount(static_cast<long>(review.envelope_errors.size()));
    ta1_xml = envelope.EnvelopeXML();
  }
  answers.push_back(std::move(ta1_xml));
  if (!review.InterchangeAccepted()) return answers;
  if (review.Is5010()) {
    // The 999 and the 277CA instead of the 997 and the notification.
    if (!review.sets.empty()) {
      const ReplyControl reply = ReplyFor(review, TakeControlNumber());
      answers.push_back(
          AnswerMessage(ImplementationAcknowledgement(review, reply), reply, account));
    }
    const ReplyControl reply = ReplyFor(review, TakeControlNumber());
    if (auto segments = ClaimAcknowledgement(review, duplicates, reply); !segments.empty())
      answers.push_back(AnswerMessage(segments, reply, account));
    return answers;
  }

  // The 997: one result per transaction set.
  pugi::xml_document fa;
  pugi::xml_node fa_node = fa.append_child("FA");
  fa_node.append_attribute("Interchange") = isa13.c_str();
  fa_node.append_attribute("Group") = review.group_control.c_str();
  std::map<std::string, const ReviewedSet*> sets;
  for (const ReviewedSet& set : review.sets) {
    sets[set.control] = &set;
    pugi::xml_node node = fa_node.append_child("Set");
    node.append_attribute("Code") = set.code.c_str();
    node.append_attribute("Control") = set.control.c_str();
    node.append_attribute("Accepted") = set.accepted ? "1" : "0";
    if (!set.accepted) node.append_attribute("Error") = set.ak5_code.c_str();
  }
  if (!review.sets.empty()) put(fa_node);
  if (review.claims.empty()) return answers;

  // The notification: every claim's result, and the file report of the interchange.
  pugi::xml_document notification;
  pugi::xml_node note = notification.append_child("Notification");
  note.append_attribute("Interchange") = isa13.c_str();
  note.append_attribute("DocID") = "1";
  for (std::size_t i = 0; i < review.claims.size(); ++i) {
    const ReviewedClaim& claim = review.claims[i];
    const ReviewedSet* set = sets.count(claim.set_control) ? sets[claim.set_control] : nullptr;
    if (set && !set->accepted) {
      item(note, claim.number, "0",
           {"SE", "ST02", set->control,
            "Transaction set " + set->control + " rejected: " + set->why},
           "2");
    } else if (duplicates[i]) {
      item(note, claim.number, "0",
           {"CLM", "CLM01", claim.number, "Claim is Rejected as a Duplicate Claim"}, "3");
    } else if (!claim.reasons.empty()) {
      for (const Finding& reason : claim.reasons) item(note, claim.number, "0", reason, "3");
    } else {
      item(note, claim.number, "1", {"CLM", "CLM01", claim.number, "Claim accepted"}, "0");
    }
  }
  put(note);
  return answers;
}

// Control numbers of our own interchanges, two per acknowledged document.
long Pages::NextAckControlNumber() {
  return static_cast<long>(ack_controls_.Take(2));
}

std::string Pages::DirList(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || std::string(request.document_element().name()) != "RQ")
    return StatusReply("DirList", "2", "Invalid request");
  pugi::xml_node header = request.document_element().child("RH");
  if (!SameUser(header, account)) return StatusReply("DirList", "5", kWrongUser);

  for (pugi::xpath_node ack : request.select_nodes("/RQ/MsgIDs/Msg")) {
    const std::string id = ack.node().attribute("ID").as_string();
    try {
      messages_.Acknowledge(account, std::stoll(id));
    } catch (const std::exception&) {
      // an ID that was never ours acknowledges nothing
    }
  }

  int size = header.attribute("SZ").as_int(250);
  size = std::clamp(size, 1, 1000);
  auto waiting = messages_.Waiting(account, static_cast<std::size_t>(size));
  bool more = messages_.WaitingCount(account) > waiting.size();

  pugi::xml_document reply;
  pugi::xml_node root = reply.append_child("DirList");
  root.append_attribute("EC") = "0";
  root.append_attribute("ED") = "";
  root.append_attribute("MoreMsgs") = more ? "True" : "False";
  for (const auto& message : waiting) {
    pugi::xml_node entry = root.append_child("Msg");
    entry.append_attribute("MsgID") = std::to_string(message.id).c_str();
    pugi::xml_document envelope;
    if (Parse(envelope, message.envelope_xml, error))
      entry.append_copy(envelope.document_element());
  }
  return Serialize(reply);
}

std::string Pages::Catalogs(const std::string& account, const std::string& body) {
  pugi::xml_document document;
  std::string error;
  if (!Parse(document, body, error) || !document.document_element())
    return StatusReply("Reply", "2", "Invalid catalog block: " + error);
  // The blocks of the catalog component are joined; other blocks are only taken.
  if (std::string(document.document_element().name()) == "CatalogBlock")
    return catalogs_.Block(account, body);
  return StatusReply("Reply", "0", "Catalog block received");
}

std::string Pages::InterchangeDocuments(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || !request.document_element())
    return StatusReply("Documents", "2", "Invalid request");
  if (!SameUser(request.document_element(), account))
    return StatusReply("Documents", "5", kWrongUser);
  pugi::xml_document documents;
  if (!documents.load_file((data_folder_ + "/intdocs.xml").c_str()))
    return StatusReply("Documents", "9", "Document list not available");
  pugi::xml_node root = documents.document_element();
  root.prepend_attribute("ED") = "";
  root.prepend_attribute("EC") = "0";
  return Serialize(documents);
}

std::string Pages::ChangePassword(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || !request.document_element())
    return StatusReply("Reply", "2", "Invalid request");
  pugi::xml_node root = request.document_element();
  if (!SameUser(root, account)) return StatusReply("Reply", "5", kWrongUser);
  const std::string old_password = root.attribute("PW").as_string();
  const std::string new_password = root.attribute("NP").as_string();
  if (!accounts_.Verify(account, old_password))
    return StatusReply("Reply", "8", "Invalid old password");
  // The clearinghouse applies the same rules the client checks before posting.
  int code = halcyra::connector::mClteUtils::CheckPasswordRules(
      root.attribute("UN").as_string(account.c_str()), old_password, new_password);
  if (code != 0)
    return StatusReply("Reply", std::to_string(code),
                       halcyra::connector::mClteUtils::PasswordRuleMessage(code));
  accounts_.SetPassword(account, new_password);
  return StatusReply("Reply", "0", "Password changed");
}

std::string Pages::Synchronization(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || std::string(request.document_element().name()) != "Req")
    return StatusReply("Sync", "2", "Invalid request");
  pugi::xml_node root = request.document_element();
  if (!SameUser(root, account)) return StatusReply("Sync", "5", kWrongUser);
  const int request_id = root.attribute("RequestID").as_int();
  if (request_id < 1 || request_id > 6)
    return StatusReply("Sync", "6", "Unknown synchronization request");
  std::string reply = ReferenceData(data_folder_, state_folder_)
                          .Reply(request_id, root.attribute("LastUpdate").as_string());
  if (reply.empty()) return StatusReply("Sync", "9", "Synchronization data not available");
  return reply;
}

}  // namespace clearinghouse_sim
