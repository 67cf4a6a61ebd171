// CFileTransfer: receiving files. The message list is fetched in cycles; each
// message is saved in its document's inbound folder and acknowledged by the next
// request. A message is written under a temporary name, recorded in PendMrkDown.qvl
// and only then moved to its final name, so a run killed at any step leaves every
// message either unsaved (it comes again) or saved once and acknowledged next time.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "connector/CFileTransfer.h"
#include "connector/InboundFolder.h"
#include "connector/PendingAcknowledgements.h"
#include "connector/ReceiveLock.h"
#include "connector/ReceivedFileName.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "connector/envelope/QvlEnvelope.h"
#include "connector/ftp/CFtpClient.h"
#include "errviewer/CErrViewer.h"
#include "platform/AutomationError.h"
#include "platform/ProgramFolder.h"
#include "platform/StopPoint.h"
#include "platform/Text.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace halcyra::connector {
namespace {

constexpr const char* kDirListPage = "/qvlhipaaeng/QvlDirList.asp";
constexpr const char* kSource = "CFileTransfer.ReceiveFiles";
constexpr const char* kNotificationCode = "QVLNOTIFMSG";
constexpr const char* kMessagesPerReply = "250";
// Parses without end-of-line normalisation, so CR characters in segments survive.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;
// How long a name with the time in it is built again while taken, before the
// numbered form is used instead (a clock that stands still).
constexpr int kMaxNameWaits = 240;

std::string Text(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).value();
}

std::string XmlText(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string At(const std::vector<std::string>& parts, std::size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

bool IsNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

// "True"/"False" in any case, or a number (non-zero is true). Anything else is
// false: a server that cannot say there is more has nothing more for us.
bool MoreMessages(const std::string& text) {
  long number = 0;
  if (IsNumber(text, number)) return number != 0;
  return platform::EqualsIgnoreCase(text, "True");
}

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

// The working state of one ReceiveFiles call.
struct CFileTransfer::ReceiveJob {
  ReceivedFiles files;
  PendingAcknowledgements pending;
  pugi::xml_document request;
  pugi::xml_node root;       // RQ
  pugi::xml_node header;     // RQ/RH
  pugi::xml_node sent_list;  // the acknowledgement list the request carries
  std::shared_ptr<errviewer::CErrViewer> viewer;
  std::shared_ptr<ftp::CFtpClient> ftp;
  std::shared_ptr<envelope::QvlEnvelope> envelope;
  long listed = 0;  // messages in the current reply

  // Where the call stands, for the description of an error.
  std::string step;
  std::string file_path;
  std::string doc_id;

  // The message being saved: its PendMrkDown entry, and its files before and after
  // they were moved into place (undone when its handling fails).
  pugi::xml_node in_flight;
  std::vector<std::string> temporaries;
  std::vector<std::string> placed;
  // Folders written since the last flush.
  std::set<std::string> written;
};

// What one message is and where it goes.
struct CFileTransfer::ReceivedMessage {
  std::string id;
  pugi::xml_node document;
  std::string code;
  std::string name;
  std::string input_path;
  bool standard = false;
  bool notification = false;
  received_file_name::NameValues values;
  // For the error events.
  std::string error_interchange_id;
  std::string interchange_date;
  std::string interchange_time;
  std::string file_name;
  std::string report_file;  // full path of the error report, when one was written
};

std::optional<ReceivedFiles> CFileTransfer::ReceiveFiles(long& FileCount) {
  FileCount = 0;
  ReceiveJob job;
  try {
    ReceiveLock lock;
    return RunReceive(job, FileCount);
  } catch (const std::exception& failure) {
    platform::AutomationError error = platform::AsAutomationError(failure, "CFileTransfer");
    const std::string source = error.source() + "->ReceiveFiles";
    const std::string description = error.description() + ", Err Line:" + job.step +
                                    ", File Name: " + job.file_path + ", DocID: " + job.doc_id;
    // A message whose handling failed half-way is undone, so it comes again whole.
    for (const std::string& path : job.temporaries) RemoveQuietly(path);
    if (job.in_flight) {
      // Forgotten first, removed after: a list that still names the message keeps
      // its files, and the next run acknowledges them.
      job.pending.Drop(job.in_flight);
      try {
        job.pending.Save();
        for (const std::string& path : job.placed) RemoveQuietly(path);
      } catch (const std::exception&) {
        // the files stay where they were placed
      }
    }
    // The messages saved before the failure are acknowledged at once.
    if (job.listed > 0 && job.pending.Count() > 0 && job.root) {
      try {
        if (job.sent_list) job.root.remove_child(job.sent_list);
        FlushWritten(job);
        job.sent_list = job.pending.AppendTo(job.root);
        std::string body = XmlText(job.request);
        int error_number = 0;
        broker_->SendRequest(1, body, error_number);
      } catch (const std::exception&) {
        // its outcome does not matter: PendMrkDown.qvl keeps the entries
      }
    }
    throw platform::AutomationError(error.number(), source, description);
  }
}

std::optional<ReceivedFiles> CFileTransfer::RunReceive(ReceiveJob& job, long& FileCount) {
  job.step = "0";
  job.root = job.request.append_child("RQ");
  job.header = job.root.append_child("RH");
  job.header.append_attribute("UN") = settings_->UserName().c_str();
  job.header.append_attribute("SZ") = kMessagesPerReply;
  job.header.append_attribute("MM") = "True";
  job.header.append_attribute("CP") = "1";
  job.viewer = platform::CreateObjectAs<errviewer::CErrViewer>(errviewer::CErrViewer::kProgId);
  job.pending.Load();
  PrepareBroker(kDirListPage);
  ReloadDocuments();
  for (const pugi::xml_node& document : documents_->Documents()) {
    const std::string inbound = DocumentSettingsFile::Folder(document, "InputPath");
    if (!inbound.empty()) inbound_folder::RemoveTemporaries(inbound);
  }

  bool more = true;
  bool cancel = false;
  while (more) {
    job.listed = 0;
    job.step = "1";
    if (auto events = Events()) events->OnStartReceiving(cancel);
    if (cancel) return std::nullopt;

    job.step = "2";
    if (job.pending.Count() > 0) FlushWritten(job);
    job.sent_list = job.pending.AppendTo(job.root);
    std::string reply = XmlText(job.request);
    int error_number = 0;
    if (!broker_->SendRequest(1, reply, error_number) || error_number != 0)
      throw platform::AutomationError(
          platform::kReceivePostFailed, kSource,
          std::string(platform::kReceivePostFailed.text) + "\r\n" + reply);
    platform::StopPoint("receive-posted");

    job.step = "3";
    job.pending.Clear();
    job.pending.Save();

    job.step = "4";
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(reply.data(), reply.size(), kParseOptions, pugi::encoding_utf8);
    // Plain text parses as a document without elements; it is no XML all the same.
    const std::size_t first = reply.find_first_not_of(" \t\r\n");
    if ((!parsed && parsed.status != pugi::status_no_document_element) ||
        (first != std::string::npos && reply[first] != '<'))
      platform::RaisePlatformError(platform::kInvalidReceiveReply, kSource);
    const pugi::xml_node answer = document.document_element();
    if (answer) {
      const std::string code = Text(answer, "EC");
      long number = 0;
      if (!code.empty() && code != "0") {
        const std::string text = "ReceiveFiles = " + Text(answer, "ED") +
                                 "\r\nPlease visit our Online Support Center at " +
                                 settings_->SupportSite() + " ";
        throw platform::AutomationError(IsNumber(code, number)
                                            ? static_cast<std::int32_t>(number)
                                            : platform::kInvalidReceiveReply.number,
                                        kSource, text);
      }
    }
    if (!answer || !answer.attribute("MoreMsgs"))
      throw platform::AutomationError(platform::kIncompleteReceiveReply, "ReceiveFiles", reply);

    job.step = "5";
    const bool server_more = MoreMessages(Text(answer, "MoreMsgs"));

    job.step = "6";
    job.envelope = platform::CreateObjectAs<envelope::QvlEnvelope>(envelope::QvlEnvelope::kProgId);
    long count = 0;
    for (pugi::xml_node message = answer.first_child(); message; message = message.next_sibling())
      if (message.type() == pugi::node_element) ++count;
    job.listed = count;
    FileCount += count;
    if (auto events = Events()) events->OnDownloadData(count, server_more, cancel);
    if (cancel) return std::nullopt;

    job.step = "7";
    for (pugi::xml_node message = answer.first_child(); message; message = message.next_sibling()) {
      if (message.type() != pugi::node_element) continue;
      if (!ReceiveMessage(job, message)) return std::nullopt;
    }

    job.step = "8";
    job.file_path.clear();
    job.doc_id.clear();
    job.header.attribute("MM").set_value(server_more ? "True" : "False");
    more = server_more;
    if (count >= 1) {
      job.root.remove_child(job.sent_list);
      job.sent_list = pugi::xml_node();
      // One more request acknowledges what this reply brought.
      more = true;
      if (auto events = Events()) events->OnMarkDownloaded(cancel);
      if (cancel) return std::nullopt;
    } else {
      // A reply without messages ends the exchange, whatever it says of more: a
      // server that keeps saying so would otherwise hold the caller forever.
      more = false;
    }
  }
  if (auto events = Events()) events->OnEndReceiving();
  return std::move(job.files);
}

bool CFileTransfer::ReceiveMessage(ReceiveJob& job, const pugi::xml_node& message) {
  ReceivedMessage received;
  received.id = Text(message, "MsgID");
  envelope::QvlEnvelope& envelope = *job.envelope;

  job.step = "7.2";
  job.file_path.clear();
  job.doc_id.clear();
  const pugi::xml_node envelope_node = message.child("Envelope");
  if (!envelope_node || !envelope.LoadNode(envelope_node))
    platform::RaisePlatformError(platform::kInvalidEnvelopeInfo, "CFileTransfer");

  job.step = "7.3";
  long doc_id = 0;
  if (!IsNumber(envelope.Header().MsgDocID(), doc_id)) doc_id = 0;
  job.doc_id = std::to_string(doc_id);
  received.document = documents_->FindById(doc_id);
  if (!received.document)
    platform::RaisePlatformError(platform::kDocumentNotConfigured, "CFileTransfer->ReceiveFiles");

  job.step = "7.4";
  const pugi::xml_node& document = received.document;
  const std::string name_template = Text(document, "RecNameAtt");
  received.standard = Text(document, "Standard") == "1";
  received.input_path = DocumentSettingsFile::Folder(document, "InputPath");
  received.name = Text(document, "Name");
  received.code = Text(document, "Code");
  received.notification = received.code == kNotificationCode;
  job.file_path = received.input_path;
  if (received.input_path.empty())
    throw platform::AutomationError(
        platform::kInboundFolderNotFound, kSource,
        std::string(platform::kInboundFolderNotFound.text) + "\r\n" + received.name + "!");
  if (platform::IsBlank(name_template, platform::kWhitespace))
    throw platform::AutomationError(
        platform::kInvalidInboundFileName, kSource,
        std::string(platform::kInvalidInboundFileName.text) + "\r\n" + received.name + "!");

  job.step = "7.5";
  received_file_name::NameValues& values = received.values;
  if (received.standard) {
    const envelope::QvlSegments& segments = envelope.Body().Segments();
    const std::string isa = segments.Item(1).SegmentText();
    const std::vector<std::string> interchange =
        isa.size() > 3 ? Split(isa, isa[3]) : std::vector<std::string>{isa};
    values.interchange_id = At(interchange, 13);
    received.error_interchange_id = values.interchange_id;
    received.interchange_date = At(interchange, 9);
    received.interchange_time = At(interchange, 10);
    const std::string element_separator = isa.size() > 3 ? isa.substr(3, 1) : "*";
    const std::vector<std::string> second =
        Split(segments.Item(2).SegmentText(), element_separator.front());
    if (At(second, 0) == "TA1") {
      values.transaction_id = "TA1";
      received.error_interchange_id = At(second, 1);
      received.interchange_date = At(second, 2);
      received.interchange_time = At(second, 3);
    } else {
      values.transaction_id =
          At(Split(segments.Item(3).SegmentText(), element_separator.front()), 1);
      values.app_rec_id = At(second, 3);
    }
  }
  if (received.notification) {
    const std::string& date_time = envelope.Header().MsgDateTime();
    const std::size_t blank = date_time.find(' ');
    received.interchange_date = date_time.substr(0, blank);
    received.interchange_time = blank == std::string::npos ? "" : date_time.substr(blank + 1);
    values.interchange_id = envelope.GetProperty("OrigCtrlNumber");
    received.error_interchange_id = values.interchange_id;
  }
  values.prefix = envelope.GetProperty("ResFilePrefix");
  values.suffix = envelope.GetProperty("ResFileSuffix");
  values.orig_file_name = envelope.GetProperty("OrigFileName");
  values.payer_name = envelope.GetProperty("PayerShortName");
  values.tax_id = envelope.GetProperty("ProviderTaxID");
  values.npi = envelope.GetProperty("ProviderNpi");

  job.step = "7.6";
  received.file_name = ChooseFileName(received.input_path, name_template, received, false);
  job.file_path = received.input_path + received.file_name;

  job.step = "7.7";
  envelope.Body().SetBodyRowDelimiter(Text(document, "RowDelimiter"));

  SaveMessage(job, received);

  job.step = "7.8";
  const std::string orig_file_name =
      values.orig_file_name.empty() ? values.app_rec_id : values.orig_file_name;
  if (received.notification)
    if (auto events = Events())
      events->OnReportFileSaved(orig_file_name, received.input_path + received.file_name);

  job.step = "7.9";
  ReportErrors(job, received);

  job.step = "7.10";
  if (!received.report_file.empty())
    if (auto events = Events()) events->OnReportFileSaved(orig_file_name, received.report_file);

  job.step = "7.11";
  if (!Text(document, "FTPServer").empty() && !Text(document, "FTPInbound").empty())
    UploadReceived(job, received);

  job.step = "7.12";
  const bool has_errors =
      static_cast<bool>(envelope.ErrorsNode().select_node("Error[@ErrorCode='0']"));
  bool cancel = false;
  if (auto events = Events())
    events->OnSaveFile(received.name, received.input_path, received.file_name, received.standard,
                       has_errors, cancel);
  if (cancel) {
    // Saved, but not acknowledged: the server offers it again.
    job.pending.Drop(job.in_flight);
    job.in_flight = pugi::xml_node();
    job.pending.Save();
    return false;
  }

  job.step = "7.13";
  job.files.push_back(std::shared_ptr<CReceivedFile>(
      new CReceivedFile(received.input_path, received.file_name, received.standard)));
  // On disk the entry stays as recorded before the move: loading confirms it the same
  // way, so one write per message is enough.
  job.pending.Confirm(job.in_flight);
  job.in_flight = pugi::xml_node();
  job.temporaries.clear();
  job.placed.clear();
  platform::StopPoint("receive-listed");
  return true;
}

// Nothing is acknowledged before the files it stands for are on disk.
void CFileTransfer::FlushWritten(ReceiveJob& job) {
  job.written.insert(platform::ComponentFolder());
  inbound_folder::FlushToDisk(job.written);
  job.written.clear();
}

// Writes the message (and its error report) under temporary names, records them in
// PendMrkDown.qvl, then moves them into place.
void CFileTransfer::SaveMessage(ReceiveJob& job, ReceivedMessage& received) {
  envelope::QvlEnvelope& envelope = *job.envelope;
  job.step = "7.8";
  PendingAcknowledgements::Placement file{received.input_path, inbound_folder::TemporaryName(),
                                          received.file_name};
  job.temporaries = {received.input_path + file.temp};
  job.placed.clear();
  if (!received.notification)
    envelope.SaveBody(received.input_path, file.temp, true);
  else
    job.viewer->CreateNotifFile(envelope, received.input_path, file.temp,
                                settings_->ErrorReportFmt());
  // A report format that writes nothing leaves nothing to move.
  if (inbound_folder::Taken(received.input_path, file.temp))
    file.size = fs::file_size(received.input_path + file.temp);
  else
    file.temp.clear();

  job.step = "7.10";
  std::optional<PendingAcknowledgements::Placement> report;
  if (!received.notification && envelope.ErrorCount() > 0) {
    const pugi::xml_node notices = documents_->FindByCode(kNotificationCode);
    const std::string folder = DocumentSettingsFile::Folder(notices, "InputPath");
    if (folder.empty())
      throw platform::AutomationError(
          platform::kInboundFolderNotFound, kSource,
          std::string(platform::kInboundFolderNotFound.text) + "\r\nHalcyra Notification Message!");
    const std::string report_template = Text(notices, "RecNameAtt");
    if (platform::IsBlank(report_template, platform::kWhitespace))
      throw platform::AutomationError(platform::kInvalidInboundFileName, kSource,
                                      std::string(platform::kInvalidInboundFileName.text) + "\r\n" +
                                          Text(notices, "Name") + "!");
    report =
        PendingAcknowledgements::Placement{folder, inbound_folder::TemporaryName(),
                                           ChooseFileName(folder, report_template, received, true)};
    job.temporaries.push_back(folder + report->temp);
    job.viewer->SaveErrorFile(envelope, folder + report->temp);
    report->size = fs::file_size(folder + report->temp);
  }
  platform::StopPoint("receive-written");

  job.written.insert(received.input_path);
  if (report) job.written.insert(report->folder);
  job.in_flight = job.pending.BeginSave(received.id, file, report ? &*report : nullptr);
  job.pending.Save();
  platform::StopPoint("receive-recorded");

  if (!file.temp.empty()) {
    received.file_name = inbound_folder::MoveIntoPlace(received.input_path, file.temp, file.name);
    job.placed.push_back(received.input_path + received.file_name);
    job.pending.SetFileName(job.in_flight, received.file_name);
  }
  job.file_path = received.input_path + received.file_name;
  if (report) {
    const std::string name =
        inbound_folder::MoveIntoPlace(report->folder, report->temp, report->name);
    received.report_file = report->folder + name;
    job.placed.push_back(received.report_file);
  }
  job.temporaries.clear();
  platform::StopPoint("receive-placed");
}

// The name a message or its report gets in a folder: the template filled in, made
// safe, and free there. A name with the time in it is built again after a wait while
// it is taken; any other takes the first free numbered form.
std::string CFileTransfer::ChooseFileName(const std::string& folder,
                                          const std::string& name_template,
                                          const ReceivedMessage& received, bool report_name) {
  auto build = [&] {
    std::string name = received_file_name::PlainName(
        received_file_name::Expand(name_template, received.values, report_name, clock_));
    if (name.empty() || !inbound_folder::Inside(folder, name))
      throw platform::AutomationError(
          platform::kInvalidInboundFileName, kSource,
          std::string(platform::kInvalidInboundFileName.text) + "\r\n" + received.name + "!");
    return name;
  };
  std::string name = build();
  if (received_file_name::HasTimePlaceholder(name_template))
    for (int wait = 0; wait < kMaxNameWaits && inbound_folder::Taken(folder, name); ++wait) {
      platform::Wait(500);
      name = build();
    }
  const std::string wanted = name;
  for (int number = 2; inbound_folder::Taken(folder, name); ++number)
    name = received_file_name::NumberedName(wanted, number);
  return name;
}

void CFileTransfer::ReportErrors(ReceiveJob& job, ReceivedMessage& received) {
  const envelope::QvlEnvelope& envelope = *job.envelope;
  auto events = Events();
  if (!events) return;
  if (const pugi::xml_node file_report = envelope.ReportData().child("FileReport")) {
    pugi::xml_document copy;
    events->OnErrorsReceived(copy.append_copy(file_report));
  } else if (envelope.ErrorCount() > 0 &&
             envelope.ErrorsNode().select_node("Error[@ErrorCode='0']")) {
    pugi::xml_document copy;
    events->OnErrorsReceived(copy.append_copy(envelope.ErrorsNode()));
  }
  for (pugi::xml_node error = envelope.ErrorsNode().first_child(); error;
       error = error.next_sibling()) {
    if (error.type() != pugi::node_element) continue;
    events->OnErrorReceived(received.error_interchange_id, received.interchange_date,
                            received.interchange_time, Text(error, "Name"),
                            Text(error, "ErrorMessage"), Text(error, "DataElement"),
                            Text(error, "ErrorData"), std::atol(Text(error, "ErrorLevel").c_str()));
  }
}

void CFileTransfer::UploadReceived(ReceiveJob& job, const ReceivedMessage& received) {
  const pugi::xml_node& document = received.document;
  if (!job.ftp) job.ftp = platform::CreateObjectAs<ftp::CFtpClient>(ftp::CFtpClient::kProgId);
  job.ftp->SetLocalFolder(received.input_path);
  job.ftp->SetFtpPassword(Text(document, "FTPPassword"));
  job.ftp->SetFtpPort(FtpPortOf(document, kSource));
  job.ftp->SetRemoteFolder(Text(document, "FTPInbound"));
  job.ftp->SetFtpHost(Text(document, "FTPServer"));
  job.ftp->SetFtpUser(Text(document, "FTPUserName"));
  if (!job.ftp->PutFile(received.file_name, received.file_name))
    throw platform::AutomationError(platform::kFtpUploadFailed, kSource,
                                    std::string(platform::kFtpUploadFailed.text) +
                                        received.file_name + "\r\n" + job.ftp->LastError());
}

}  // namespace halcyra::connector
