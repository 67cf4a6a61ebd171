#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connector/CSentFile.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"
#include "platform/ComponentRegistry.h"

namespace halcyra::connector {

namespace envelope {
class QvlEnvelope;
}  // namespace envelope
namespace broker {
class VEVidUvuZovuzov;
}  // namespace broker

// Events of CFileTransfer, raised synchronously on the caller's thread. A handler
// that sets Cancel stops the run right after the event.
class CFileTransferEvents {
 public:
  virtual ~CFileTransferEvents() = default;
  virtual void OnStartTransmission(long /*FolderCount*/, bool& /*Cancel*/) {}
  virtual void OnFolderBeginScan(const std::string& /*Folder*/, long /*FolderNumber*/,
                                 long /*FileCount*/, const std::string& /*DocumentName*/,
                                 bool& /*Cancel*/) {}
  virtual void OnSendFile(const std::string& /*FileName*/, long /*FileNumber*/,
                          std::int64_t /*Size*/, bool& /*Cancel*/) {}
  // After each part of a file was accepted (for progress; parts count from 1).
  virtual void OnPartSent(const std::string& /*FileName*/, long /*PartNumber*/,
                          long /*PartTotal*/) {}
  virtual void OnFileSent(const std::string& /*FileName*/, long /*FileNumber*/,
                          std::int64_t /*Size*/, bool /*Status*/, bool& /*Cancel*/) {}
  virtual void OnFolderEndScan(const std::string& /*Folder*/, long /*FolderNumber*/,
                               long /*FileCount*/, const std::string& /*DocumentName*/,
                               bool& /*Cancel*/) {}
  virtual void OnEndTransmission(long /*FolderCount*/, long /*Errors*/) {}
};

using SentFiles = std::vector<std::shared_ptr<CSentFile>>;

// Moves interchange files between the practice's folders (Folders.qvl) and the
// clearinghouse: every outbound folder is swept, each file cut into rows, packed
// into envelopes of at most MaxKB * 1024 characters and posted part by part; sent
// files go to the history folder or are deleted. Files also travel by FTP.
//
// Owns its own CSettings (the account, read at creation) and one broker reused for
// every post. A file is read twice (once to count its parts, once to send them), so
// only one envelope is in memory at a time. Not thread-safe: one caller at a time.
class CFileTransfer : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QvlClteEng.CFileTransfer";
  static constexpr const char* kFileReceiptPage = "/qvlhipaaeng/QvlMainRec.asp";
  static constexpr const char* kFormattedBodyPage = "/qvlhipaaeng/SubmitFormattedBody.asp";
  static constexpr long kEnvelopeKB = 250;
  static constexpr std::size_t kChunkCharacters = 20480;

  CFileTransfer();
  ~CFileTransfer() override;
  CFileTransfer(const CFileTransfer&) = delete;
  CFileTransfer& operator=(const CFileTransfer&) = delete;

  // Held weakly, so a handler that owns this object does not keep itself alive.
  void SetEventHandler(std::weak_ptr<CFileTransferEvents> handler) { events_ = std::move(handler); }

  // SendFiles, then ReceiveFiles; true when both completed. Errors carry
  // "->SendReceive" in their source.
  bool SendReceive(long& FilesSent, long& FilesReceived);

  // Limits SendFiles to the document with this Code ("" = every document). The
  // others count in FolderCount and FolderNumber as usual but are not swept.
  void SetOnlyDocument(const std::string& Code) { only_document_ = Code; }

  // Sends the files waiting in every outbound folder. FileCount becomes the number of
  // files handled. No collection when a handler cancelled.
  std::optional<SentFiles> SendFiles(long& FileCount);

  // Sends one file as document DocID with a plain text body. The file stays where it is.
  bool SendFile(const std::string& FileName, const std::string& RowDelimiter = "2", long DocID = 0);

  // Receiving files. This build has no receiving side yet: the call raises error
  // base + 111 "Receiving files is not available in this build" with source
  // "CFileTransfer.ReceiveFiles". The receiving work replaces CFileTransferReceive.cpp.
  bool ReceiveFiles(long& FilesReceived);

  // Downloads each document's remote outbound files into its outbound folder (the
  // downloaded files are removed from the server), and uploads everything in each
  // inbound folder to the remote inbound folder. FilesSent grows by the files uploaded.
  bool GetFTPFiles();
  bool SendFTPFiles(long& FilesSent);

  // Internal operations, public for the other parts of the engine.
  bool SendDocumentFile(const std::string& FileName, const std::string& RowDelimiter, long DocID,
                        long BodyFormat);
  // Uploads a formatted body in chunks; returns the server's last reply.
  std::string SubmitFormattedBody(const std::string& FileName, long BodyFormat);
  // Posts Body to a page; false with ErrorText set when the post failed or the
  // server's reply carries an error.
  bool PostRequest(const std::string& PagePath, const std::string& Body, std::string& ErrorText);

  CSettings& Settings() { return *settings_; }
  // The loaded document settings (loaded first when nothing is loaded yet).
  DocumentSettingsFile& Documents();
  void ReloadDocuments();
  long SendCounter() const { return send_counter_; }

 private:
  std::shared_ptr<CFileTransferEvents> Events() const { return events_.lock(); }
  void PrepareBroker(const std::string& page);
  void Compact(const std::string& output_path, const std::string& pattern,
               const std::string& history_path);

  std::shared_ptr<CSettings> settings_;
  std::shared_ptr<broker::VEVidUvuZovuzov> broker_;
  std::optional<DocumentSettingsFile> documents_;
  std::weak_ptr<CFileTransferEvents> events_;
  long send_counter_ = 0;
  std::string only_document_;
};

}  // namespace halcyra::connector
