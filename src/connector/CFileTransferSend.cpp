// CFileTransfer: sending one file, part by part, and posting to the clearinghouse.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "connector/CFileTransfer.h"
#include "connector/LoadText.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "connector/envelope/QvlEnvelope.h"
#include "connector/mTransferText.h"
#include "connector/mUUID.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/LocalTime.h"
#include "platform/ProgramFolder.h"

namespace halcyra::connector {
namespace {

constexpr const char* kNotificationCode = "QVLNOTIFMSG";

std::string XmlText(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// A reply's EC: 0 when absent; a text that is no number counts as an error.
bool IsErrorCode(const char* text) {
  if (*text == '\0') return false;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  return *end != '\0' || value != 0;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool CFileTransfer::SendFile(const std::string& FileName, const std::string& RowDelimiter,
                             long DocID) {
  return SendDocumentFile(FileName, RowDelimiter, DocID, 0);
}

bool CFileTransfer::SendDocumentFile(const std::string& FileName, const std::string& RowDelimiter,
                                     long DocID, long BodyFormat) {
  int step = 1;
  try {
    pugi::xml_node document = Documents().FindById(DocID);
    if (!document)
      platform::RaisePlatformError(platform::kObjectNotSet, "CFileTransfer",
                                   "no interchange document with ID " + std::to_string(DocID));
    if (std::string(document.attribute("Code").value()) == kNotificationCode)
      platform::RaisePlatformError(platform::kNotificationNotSendable, "CFileTransfer");

    step = 2;
    LoadText parts(FileName, kEnvelopeKB, RowDelimiter, DocID, BodyFormat, *settings_,
                   [&] { return SubmitFormattedBody(FileName, BodyFormat); });
    if (parts.PartTotal() == 0)
      platform::RaisePlatformError(platform::kNoDataToTransmit, "SendFile");

    step = 3;
    const std::string control_suffix = std::to_string(send_counter_);
    while (std::unique_ptr<envelope::QvlEnvelope> envelope = parts.Next()) {
      envelope->Header().SetMsgUserName(settings_->UserName());
      envelope->Header().SetMsgDateTime(platform::LocalTimeText("%Y%m%d %H:%M:%S"));
      envelope->Header().SetMsgControlNumber(platform::LocalTimeText("%Y%m%d%H%M%S") +
                                             control_suffix);
      std::string body = envelope->EnvelopeXML();
      const std::string token = envelope->GetProperty("FileToken");
      envelope.reset();
      if (BodyFormat == 0) body = mTransferText::CleanText(body);
      if (before_last_part_ && parts.PartNumber() == parts.PartTotal())
        before_last_part_(token, body);
      std::string error_text;
      if (!PostRequest(kFileReceiptPage, body, error_text))
        throw platform::AutomationError(platform::kFilePartPostFailed, "CFileTransfer", error_text);
      if (auto events = Events())
        events->OnPartSent(FileName, parts.PartNumber(), parts.PartTotal());
    }
    step = 4;
    return true;
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(
        error.number(), error.source() + "->SendFile",
        error.description() + ", " + std::to_string(step) + ", " + platform::ComponentFolder());
  }
}

std::string CFileTransfer::SubmitFormattedBody(const std::string& FileName, long BodyFormat) {
  const std::string token = mUUID::NewToken();
  PrepareBroker(kFormattedBodyPage);

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(FileName.c_str(), "rb"));
  if (!file) platform::RaiseFileError(errno, "SubmitFormattedBody", FileName);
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

    reply = XmlText(request);
    int error_number = 0;
    const bool posted = broker_->SendRequest(0, reply, error_number);
    if (!posted || error_number != 0 || reply.empty() || reply.front() != '\\')
      throw platform::AutomationError(
          platform::kFormattedBodyPostFailed, "SubmitFormattedBody",
          std::string(platform::kFormattedBodyPostFailed.text) + "\r\n" + reply);
    if (last) break;
    chunk.swap(next);
  }
  return reply;
}

void CFileTransfer::PrepareBroker(const std::string& page) {
  broker_->SetPagePath(page);
  broker_->SetAccountPassword(settings_->Password());
  broker_->SetUseSSL(settings_->SSL());
  broker_->SetHost(settings_->ServerName());
  broker_->SetAccountUser(settings_->UserName());
}

bool CFileTransfer::PostRequest(const std::string& PagePath, const std::string& Body,
                                std::string& ErrorText) {
  PrepareBroker(PagePath);
  const std::string site = settings_->SupportSite();
  std::string reply = Body;
  int error_number = 0;
  ErrorText.clear();
  if (broker_->SendRequest(0, reply, error_number) && error_number == 0) {
    pugi::xml_document document;
    if (!document.load_buffer(reply.data(), reply.size()) || !document.document_element()) {
      ErrorText =
          "Invalid Server Response\r\nPlease visit our Online Support Center at " + site + " ";
    } else {
      pugi::xml_node root = document.document_element();
      if (IsErrorCode(root.attribute("EC").value()))
        ErrorText = std::string(root.attribute("ED").value()) +
                    "\r\nPlease visit our Online Support Center at " + site + " ";
    }
  } else {
    ErrorText = "Error Connecting to Server. Error: " + reply;
  }
  return ErrorText.empty();
}

}  // namespace halcyra::connector
