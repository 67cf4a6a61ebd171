#include "connector/FileReceiver.h"

#include <filesystem>

#include "connector/ClearinghouseSession.h"
#include "connector/InboundFolder.h"
#include "connector/ReceiveLock.h"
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
constexpr const char* kNotificationName = "Halcyra Notification Message";
constexpr const char* kMessagesPerReply = "250";
// Parses without end-of-line normalisation, so CR characters in segments survive.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;
// How long a name with the time in it is built again while taken, before the
// numbered form is used instead (a clock that stands still).
constexpr int kMaxNameWaits = 240;

std::string Text(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).value();
}

// "True"/"False" in any case, or a number (non-zero is true). Anything else is
// false: a server that cannot say there is more has nothing more for us.
bool MoreMessages(const std::string& text) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == '\0') return number != 0;
  return platform::EqualsIgnoreCase(text, "True");
}

long ElementCount(const pugi::xml_node& parent) {
  long count = 0;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) ++count;
  return count;
}

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

FileReceiver::FileReceiver(CFileTransfer& transfer, ClearinghouseSession& session,
                           std::weak_ptr<CFileTransferEvents> events,
                           const CFileTransfer::Clock& clock)
    : transfer_(transfer), session_(session), events_(std::move(events)), clock_(clock) {}

FileReceiver::~FileReceiver() = default;

std::optional<ReceivedFiles> FileReceiver::Receive(long& FileCount) {
  FileCount = 0;
  // Held until a failed call is undone too: another receiver would finish the
  // entries being dropped.
  std::optional<ReceiveLock> lock;
  try {
    lock.emplace();
    return Run(FileCount);
  } catch (const std::exception& failure) {
    platform::AutomationError error = platform::AsAutomationError(failure, "CFileTransfer");
    const std::string source = error.source() + "->ReceiveFiles";
    const std::string description = error.description() + ", Err Line:" + step_ +
                                    ", File Name: " + file_path_ + ", DocID: " + doc_id_;
    Undo();
    AcknowledgeSaved();
    throw platform::AutomationError(error.number(), source, description);
  }
}

// A message whose handling failed half-way is undone, so it comes again whole.
void FileReceiver::Undo() {
  for (const std::string& path : temporaries_) RemoveQuietly(path);
  if (!in_flight_) return;
  // Forgotten first, removed after: a list that still names the message keeps its
  // files, and the next run acknowledges them.
  pending_.Drop(in_flight_);
  try {
    pending_.Save();
    for (const std::string& path : placed_) RemoveQuietly(path);
  } catch (const std::exception&) {
    // the files stay where they were placed
  }
}

// The messages saved before a failure are acknowledged at once.
void FileReceiver::AcknowledgeSaved() {
  if (listed_ <= 0 || pending_.Count() <= 0 || !root_) return;
  try {
    if (sent_list_) root_.remove_child(sent_list_);
    FlushWritten();
    sent_list_ = pending_.AppendTo(root_);
    std::string reply;
    session_.Post(kDirListPage, request_, reply, 1);
  } catch (const std::exception&) {
    // its outcome does not matter: PendMrkDown.qvl keeps the entries
  }
}

std::optional<ReceivedFiles> FileReceiver::Run(long& FileCount) {
  Prepare();
  for (;;) {
    const std::optional<bool> more = Cycle(FileCount);
    if (!more) return std::nullopt;
    if (!*more) break;
  }
  if (auto events = Events()) events->OnEndReceiving();
  return std::move(files_);
}

void FileReceiver::Prepare() {
  step_ = "0";
  root_ = request_.append_child("RQ");
  header_ = root_.append_child("RH");
  header_.append_attribute("UN") = session_.Settings().UserName().c_str();
  header_.append_attribute("SZ") = kMessagesPerReply;
  header_.append_attribute("MM") = "True";
  header_.append_attribute("CP") = "1";
  viewer_ = platform::CreateObjectAs<errviewer::CErrViewer>(errviewer::CErrViewer::kProgId);
  pending_.Load();
  transfer_.ReloadDocuments();
  for (const pugi::xml_node& document : Documents().Documents()) {
    const std::string inbound = DocumentSettingsFile::Folder(document, "InputPath");
    if (!inbound.empty()) inbound_folder::RemoveTemporaries(inbound);
  }
}

std::optional<bool> FileReceiver::Cycle(long& FileCount) {
  listed_ = 0;
  step_ = "1";
  bool cancel = false;
  if (auto events = Events()) events->OnStartReceiving(cancel);
  if (cancel) return std::nullopt;

  const std::string reply = Post();
  step_ = "4";
  const ServerReply parsed(reply, kParseOptions);
  const pugi::xml_node answer = CheckedAnswer(parsed, reply);

  step_ = "5";
  const bool server_more = MoreMessages(Text(answer, "MoreMsgs"));

  step_ = "6";
  envelope_ = platform::CreateObjectAs<envelope::QvlEnvelope>(envelope::QvlEnvelope::kProgId);
  listed_ = ElementCount(answer);
  FileCount += listed_;
  if (auto events = Events()) events->OnDownloadData(listed_, server_more, cancel);
  if (cancel) return std::nullopt;

  step_ = "7";
  for (pugi::xml_node message = answer.first_child(); message; message = message.next_sibling())
    if (message.type() == pugi::node_element && !ReceiveMessage(message)) return std::nullopt;

  step_ = "8";
  file_path_.clear();
  doc_id_.clear();
  header_.attribute("MM").set_value(server_more ? "True" : "False");
  // A reply without messages ends the exchange, whatever it says of more: a server
  // that keeps saying so would otherwise hold the caller forever.
  if (listed_ == 0) return false;
  root_.remove_child(sent_list_);
  sent_list_ = pugi::xml_node();
  if (auto events = Events()) events->OnMarkDownloaded(cancel);
  if (cancel) return std::nullopt;
  // One more request acknowledges what this reply brought.
  return true;
}

// Posts the request with the saved messages' acknowledgements; once it went out they
// are acknowledged, and PendMrkDown.qvl forgets them.
std::string FileReceiver::Post() {
  step_ = "2";
  if (pending_.Count() > 0) FlushWritten();
  sent_list_ = pending_.AppendTo(root_);
  std::string reply;
  if (!session_.Post(kDirListPage, request_, reply, 1))
    throw platform::AutomationError(
        platform::kReceivePostFailed, kSource,
        std::string(platform::kReceivePostFailed.text) + "\r\n" + reply);
  platform::StopPoint("receive-posted");

  step_ = "3";
  pending_.Clear();
  pending_.Save();
  return reply;
}

pugi::xml_node FileReceiver::CheckedAnswer(const ServerReply& parsed,
                                           const std::string& reply) const {
  if (!parsed.IsXml()) platform::RaisePlatformError(platform::kInvalidReceiveReply, kSource);
  const pugi::xml_node answer = parsed.Root();
  if (answer) RaiseRefusal(answer);
  if (!answer || !answer.attribute("MoreMsgs"))
    throw platform::AutomationError(platform::kIncompleteReceiveReply, "ReceiveFiles", reply);
  return answer;
}

void FileReceiver::RaiseRefusal(const pugi::xml_node& answer) const {
  const ServerReplyStatus status = ServerReplyStatus::Of(answer);
  if (status.success) return;
  throw platform::AutomationError(
      status.numeric ? status.number : platform::kInvalidReceiveReply.number, kSource,
      "ReceiveFiles = " + status.description + "\r\n" + session_.SupportNote());
}

bool FileReceiver::ReceiveMessage(const pugi::xml_node& message) {
  ReceivedMessage received = Describe(message);
  const Saved saved = Save(received);
  Announce(received, saved);
  step_ = "7.11";
  if (received.uploads) Upload(received, saved);
  if (!Offer(received, saved)) return false;
  Keep(received, saved);
  return true;
}

ReceivedMessage FileReceiver::Describe(const pugi::xml_node& message) {
  step_ = "7.2";
  file_path_.clear();
  doc_id_.clear();
  const pugi::xml_node envelope_node = message.child("Envelope");
  if (!envelope_node || !envelope_->LoadNode(envelope_node))
    platform::RaisePlatformError(platform::kInvalidEnvelopeInfo, "CFileTransfer");

  step_ = "7.3";
  const long doc_id = DocumentIdOf(*envelope_);
  doc_id_ = std::to_string(doc_id);
  const pugi::xml_node document = Documents().FindById(doc_id);
  if (!document)
    platform::RaisePlatformError(platform::kDocumentNotConfigured, "CFileTransfer->ReceiveFiles");

  step_ = "7.4";
  ReceivedMessage received = ReceivedMessage::ForDocument(Text(message, "MsgID"), document);
  file_path_ = received.input_path;
  received.RequireDestination();

  step_ = "7.5";
  received.ReadEnvelope(*envelope_);
  return received;
}

// Writes the message (and its error report) under temporary names, records them in
// PendMrkDown.qvl, then moves them into place.
FileReceiver::Saved FileReceiver::Save(ReceivedMessage& received) {
  step_ = "7.6";
  PendingAcknowledgements::Placement file{
      received.input_path, inbound_folder::TemporaryName(),
      ChooseFileName(received.input_path, received.name_template, received, false)};
  file_path_ = received.input_path + file.name;

  step_ = "7.7";
  envelope_->Body().SetBodyRowDelimiter(received.row_delimiter);

  step_ = "7.8";
  Write(received, file);
  step_ = "7.10";
  const auto report = WriteReport(received);
  platform::StopPoint("receive-written");

  written_.insert(received.input_path);
  if (report) written_.insert(report->folder);
  in_flight_ = pending_.BeginSave(received.id, file, report ? &*report : nullptr);
  pending_.Save();
  platform::StopPoint("receive-recorded");

  const Saved saved = Place(received, file, report);
  platform::StopPoint("receive-placed");
  return saved;
}

void FileReceiver::Write(const ReceivedMessage& received,
                         PendingAcknowledgements::Placement& file) {
  temporaries_ = {received.input_path + file.temp};
  placed_.clear();
  if (!received.notification)
    envelope_->SaveBody(received.input_path, file.temp, true);
  else
    viewer_->CreateNotifFile(*envelope_, received.input_path, file.temp,
                             session_.Settings().ErrorReportFmt());
  // A report format that writes nothing leaves nothing to move.
  if (inbound_folder::Taken(received.input_path, file.temp))
    file.size = fs::file_size(received.input_path + file.temp);
  else
    file.temp.clear();
}

// The error report of a message with errors, in the notification document's folder.
std::optional<PendingAcknowledgements::Placement> FileReceiver::WriteReport(
    const ReceivedMessage& received) {
  if (received.notification || envelope_->ErrorCount() <= 0) return std::nullopt;
  const ReceivedMessage notices = ReceivedMessage::ForDocument(
      {}, Documents().FindByCode(DocumentSettingsFile::kNotificationCode));
  if (notices.input_path.empty())
    RaiseUnplaceable(platform::kInboundFolderNotFound, kNotificationName);
  notices.RequireDestination();
  PendingAcknowledgements::Placement report{
      notices.input_path, inbound_folder::TemporaryName(),
      ChooseFileName(notices.input_path, notices.name_template, received, true)};
  temporaries_.push_back(report.folder + report.temp);
  viewer_->SaveErrorFile(*envelope_, report.folder + report.temp);
  report.size = fs::file_size(report.folder + report.temp);
  return report;
}

FileReceiver::Saved FileReceiver::Place(
    const ReceivedMessage& received, const PendingAcknowledgements::Placement& file,
    const std::optional<PendingAcknowledgements::Placement>& report) {
  Saved saved{file.name, {}};
  if (!file.temp.empty()) {
    saved.file_name = inbound_folder::MoveIntoPlace(received.input_path, file.temp, file.name);
    placed_.push_back(received.input_path + saved.file_name);
    pending_.SetFileName(in_flight_, saved.file_name);
  }
  file_path_ = received.input_path + saved.file_name;
  if (report) {
    const std::string name =
        inbound_folder::MoveIntoPlace(report->folder, report->temp, report->name);
    saved.report_file = report->folder + name;
    placed_.push_back(saved.report_file);
  }
  temporaries_.clear();
  return saved;
}

void FileReceiver::Announce(const ReceivedMessage& received, const Saved& saved) {
  step_ = "7.8";
  const std::string original = received.OriginalFileName();
  if (received.notification)
    if (auto events = Events())
      events->OnReportFileSaved(original, received.input_path + saved.file_name);

  step_ = "7.9";
  ReportErrors(received);

  step_ = "7.10";
  if (!saved.report_file.empty())
    if (auto events = Events()) events->OnReportFileSaved(original, saved.report_file);
}

void FileReceiver::ReportErrors(const ReceivedMessage& received) {
  auto events = Events();
  if (!events) return;
  const envelope::QvlEnvelope& envelope = *envelope_;
  if (const pugi::xml_node file_report = envelope.ReportData().child("FileReport")) {
    pugi::xml_document copy;
    events->OnErrorsReceived(copy.append_copy(file_report));
  } else if (envelope.ErrorCount() > 0 && ReceivedMessage::HasErrors(envelope)) {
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

void FileReceiver::Upload(const ReceivedMessage& received, const Saved& saved) {
  const pugi::xml_node& document = received.document;
  if (!ftp_) ftp_ = platform::CreateObjectAs<ftp::CFtpClient>(ftp::CFtpClient::kProgId);
  ftp_->SetLocalFolder(received.input_path);
  ftp_->SetFtpPassword(Text(document, "FTPPassword"));
  ftp_->SetFtpPort(DocumentSettingsFile::FtpPort(document, kSource));
  ftp_->SetRemoteFolder(Text(document, "FTPInbound"));
  ftp_->SetFtpHost(Text(document, "FTPServer"));
  ftp_->SetFtpUser(Text(document, "FTPUserName"));
  if (!ftp_->PutFile(saved.file_name, saved.file_name))
    throw platform::AutomationError(platform::kFtpUploadFailed, kSource,
                                    std::string(platform::kFtpUploadFailed.text) + saved.file_name +
                                        "\r\n" + ftp_->LastError());
}

// OnSaveFile; a cancel there leaves the message saved but not acknowledged, so the
// server offers it again.
bool FileReceiver::Offer(const ReceivedMessage& received, const Saved& saved) {
  step_ = "7.12";
  bool cancel = false;
  if (auto events = Events())
    events->OnSaveFile(received.name, received.input_path, saved.file_name, received.standard,
                       ReceivedMessage::HasErrors(*envelope_), cancel);
  if (!cancel) return true;
  pending_.Drop(in_flight_);
  in_flight_ = pugi::xml_node();
  pending_.Save();
  return false;
}

void FileReceiver::Keep(const ReceivedMessage& received, const Saved& saved) {
  step_ = "7.13";
  files_.push_back(std::shared_ptr<CReceivedFile>(
      new CReceivedFile(received.input_path, saved.file_name, received.standard)));
  // On disk the entry stays as recorded before the move: loading confirms it the same
  // way, so one write per message is enough.
  pending_.Confirm(in_flight_);
  in_flight_ = pugi::xml_node();
  temporaries_.clear();
  placed_.clear();
  platform::StopPoint("receive-listed");
}

// The name a message or its report gets in a folder: the template filled in, made
// safe, and free there. A name with the time in it is built again after a wait while
// it is taken; any other takes the first free numbered form.
std::string FileReceiver::ChooseFileName(const std::string& folder,
                                         const std::string& name_template,
                                         const ReceivedMessage& received, bool report_name) const {
  auto build = [&] {
    std::string name = received_file_name::PlainName(
        received_file_name::Expand(name_template, received.values, report_name, clock_));
    if (name.empty() || !inbound_folder::Inside(folder, name))
      RaiseUnplaceable(platform::kInvalidInboundFileName, received.name);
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

// Nothing is acknowledged before the files it stands for are on disk.
void FileReceiver::FlushWritten() {
  written_.insert(platform::ComponentFolder());
  inbound_folder::FlushToDisk(written_);
  written_.clear();
}

}  // namespace halcyra::connector
