// CFileTransfer: sending one file, part by part, and posting to the clearinghouse.
#include <cerrno>
#include <cstdio>
#include <memory>

#include "connector/CFileTransfer.h"
#include "connector/ClearinghouseSession.h"
#include "connector/LoadText.h"
#include "connector/envelope/QvlEnvelope.h"
#include "connector/mTransferText.h"
#include "connector/mUUID.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/LocalTime.h"
#include "platform/ProgramFolder.h"

namespace halcyra::connector {
namespace {

// Deleter for the unique_ptr below, so the file is closed on every way out of SubmitFormattedBody,
// including the errors raised while reading.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool CFileTransfer::SendFile(const std::string& FileName, const std::string& RowDelimiter,
                             long DocID) {
  // Same as SendDocumentFile with BodyFormat 0, which is also the only format whose envelope text
  // goes through mTransferText::CleanText before posting.
  return SendDocumentFile(FileName, RowDelimiter, DocID, 0);
}

bool CFileTransfer::SendDocumentFile(const std::string& FileName, const std::string& RowDelimiter,
                                     long DocID, long BodyFormat) {
  // Records how far the send got; the catch below appends it, e.g. ", 3, <component folder>" when
  // a part failed to post.
  int step = 1;
  try {
    pugi::xml_node document = Documents().FindById(DocID);
    if (!document)
      platform::RaisePlatformError(platform::kObjectNotSet, "CFileTransfer",
                                   "no interchange document with ID " + std::to_string(DocID));
    // Notification documents are only ever received, so one is refused before its file is even
    // opened.
    if (std::string(document.attribute("Code").value()) == DocumentSettingsFile::kNotificationCode)
      platform::RaisePlatformError(platform::kNotificationNotSendable, "CFileTransfer");

    step = 2;
    // LoadText splits the file into envelopes of at most kEnvelopeKB; it is handed
    // SubmitFormattedBody as a callable, and when it calls it is up to LoadText.
    LoadText parts(FileName, kEnvelopeKB, RowDelimiter, DocID, BodyFormat, *settings_,
                   [&] { return SubmitFormattedBody(FileName, BodyFormat); });
    if (parts.PartTotal() == 0)
      platform::RaisePlatformError(platform::kNoDataToTransmit, "SendFile");

    step = 3;
    // The suffix is fixed for the whole call, so parts posted within the same second get the same
    // control number.
    const std::string control_suffix = std::to_string(send_counter_);
    while (std::unique_ptr<envelope::QvlEnvelope> envelope = parts.Next()) {
      envelope->Header().SetMsgUserName(settings_->UserName());
      envelope->Header().SetMsgDateTime(platform::LocalTimeText("%Y%m%d %H:%M:%S"));
      envelope->Header().SetMsgControlNumber(platform::LocalTimeText("%Y%m%d%H%M%S") +
                                             control_suffix);
      std::string body = envelope->EnvelopeXML();
      // The envelope is released as soon as its text is taken, so only the text is held while
      // posting.
      envelope.reset();
      if (BodyFormat == 0) body = mTransferText::CleanText(body);
      std::string error_text;
      if (!PostRequest(kFileReceiptPage, body, error_text))
        throw platform::AutomationError(platform::kFilePartPostFailed, "CFileTransfer", error_text);
      if (auto events = Events())
        events->OnPartSent(FileName, parts.PartNumber(), parts.PartTotal());
    }
    step = 4;
    // Only AutomationError is rewrapped with the step; any other exception passes out unchanged.
    return true;
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(
        error.number(), error.source() + "->SendFile",
        error.description() + ", " + std::to_string(step) + ", " + platform::ComponentFolder());
  }
}

std::string CFileTransfer::SubmitFormattedBody(const std::string& FileName, long BodyFormat) {
  // One token ties every chunk of this upload together on the server.
  const std::string token = mUUID::NewToken();

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(FileName.c_str(), "rb"));
  if (!file) platform::RaiseFileError(errno, "SubmitFormattedBody", FileName);
  // Fills chunk with up to kChunkCharacters bytes; a short read without a stream error means end
  // of file, so an empty chunk means nothing is left.
  auto read_chunk = [&](std::string& chunk) {
    chunk.resize(kChunkCharacters);
    std::size_t read = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (read < chunk.size() && std::ferror(file.get()))
      platform::RaiseFileError(errno, "SubmitFormattedBody", FileName);
    chunk.resize(read);
  };

  // One chunk is read ahead, so the last one is known when it is posted.
  std::string chunk, next;
  read_chunk(chunk);
  std::string reply;
  // An empty file still makes one post: both reads give empty chunks, so chunk 1 goes out with
  // Commit=1.
  for (long number = 1;; ++number) {
    read_chunk(next);
    const bool last = next.empty();
    pugi::xml_document request;
    pugi::xml_node root = request.append_child("EnvelopeFormattedBody");
    root.append_attribute("UUID") = token.c_str();
    root.append_attribute("Chunk") = number;
    root.append_attribute("Commit") = last ? 1 : 0;
    root.append_attribute("BodyFormat") = BodyFormat;
    root.append_attribute("UserName") = settings_->UserName().c_str();
    root.append_child(pugi::node_cdata).set_value(mTransferText::EncodeChunk(chunk).c_str());

    const bool posted = session_->Post(kFormattedBodyPage, request, reply);
    // A reply is accepted only if it begins with a backslash; the reply to the committed last
    // chunk is what the method returns.
    if (!posted || reply.empty() || reply.front() != '\\')
      throw platform::AutomationError(
          platform::kFormattedBodyPostFailed, "SubmitFormattedBody",
          std::string(platform::kFormattedBodyPostFailed.text) + "\r\n" + reply);
    if (last) break;
    chunk.swap(next);
  }
  return reply;
}

bool CFileTransfer::PostRequest(const std::string& PagePath, const std::string& Body,
                                std::string& ErrorText) {
  // Post replaces the body with the server's reply, or with its error text when it fails.
  std::string reply = Body;
  ErrorText.clear();
  if (!session_->Post(PagePath, reply)) {
    ErrorText = "Error Connecting to Server. Error: " + reply;
    return false;
  }
  const ServerReply parsed(reply);
  // Returns true only when ErrorText stayed empty, that is, the reply has a root element and its
  // status reports success.
  if (!parsed.Root())
    ErrorText = "Invalid Server Response\r\n" + session_->SupportNote();
  else if (const ServerReplyStatus status = parsed.Status(); !status.success)
    ErrorText = status.description + "\r\n" + session_->SupportNote();
  return ErrorText.empty();
}

}  // namespace halcyra::connector
