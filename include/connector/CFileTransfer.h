#pragma once

#include <pugixml.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connector/CReceivedFile.h"
#include "connector/CSentFile.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"
#include "platform/ComponentRegistry.h"

namespace halcyra::connector {

class ClearinghouseSession;
struct CatalogTransmission;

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

  // Receiving. OnStartReceiving opens every exchange with the server; FileCount of
  // OnDownloadData is the number of messages in the reply just read.
  virtual void OnStartReceiving(bool& /*Cancel*/) {}
  virtual void OnDownloadData(long /*FileCount*/, bool /*MoreFiles*/, bool& /*Cancel*/) {}
  // A message was saved as Path + FileName; Errors when the server reported at
  // least one error with ErrorCode "0" for it. Cancel leaves it unacknowledged.
  virtual void OnSaveFile(const std::string& /*DocumentName*/, const std::string& /*Path*/,
                          const std::string& /*FileName*/, bool /*Standard*/, bool /*Errors*/,
                          bool& /*Cancel*/) {}
  // A copy of the message's FileReport or error list; valid during the call only.
  virtual void OnErrorsReceived(const pugi::xml_node& /*pErrors*/) {}
  virtual void OnErrorReceived(const std::string& /*InterchangeID*/,
                               const std::string& /*InterchangeDate*/,
                               const std::string& /*InterchangeTime*/,
                               const std::string& /*ErrorName*/, const std::string& /*ErrorMsg*/,
                               const std::string& /*DataElement*/, const std::string& /*ErrorData*/,
                               long /*ErrorLevel*/) {}
  virtual void OnReportFileSaved(const std::string& /*OrigFileName*/,
                                 const std::string& /*ReportFile*/) {}
  virtual void OnMarkDownloaded(bool& /*Cancel*/) {}
  virtual void OnEndReceiving() {}

  // Catalogs (SendCatalogs). FileName is the catalog file's path, except in
  // OnSendCatalog, where it is the document's Name.
  virtual void OnCatalogsTransmission(bool& /*Cancel*/) {}
  virtual void OnSendCatalog(const std::string& /*FileName*/, std::int64_t /*Size*/,
                             bool& /*Cancel*/) {}
  virtual void OnStartCatFilter(const std::string& /*FileName*/, std::int64_t /*TotalBytes*/,
                                bool& /*Cancel*/) {}
  virtual void OnCatFilterProgress(const std::string& /*FileName*/, std::int64_t /*BytesRead*/,
                                   long /*Percent*/, bool& /*Cancel*/) {}
  virtual void OnCatFilterCompletion(const std::string& /*FileName*/, std::int64_t /*BytesRead*/) {}
  // Part of the event interface for older callers; never raised.
  virtual void OnCatalogProgress(const std::string& /*FileName*/, long /*BlockNumber*/,
                                 long /*BlockTotal*/, bool& /*Cancel*/) {}
  // After each block was accepted by the clearinghouse.
  virtual void OnCatalogProgress2(const std::string& /*FileName*/, long /*BlockNumber*/,
                                  long /*BlockTotal*/, bool& /*Cancel*/) {}
  // Cancel is not read: the file has already left the outbound folder.
  virtual void OnCatalogSent(const std::string& /*FileName*/, std::int64_t /*Size*/,
                             bool& /*Cancel*/) {}
  virtual void OnEndCatalogsTrans() {}
  // The file stays in the outbound folder; the transmission is idle again.
  virtual void OnCatalogError(const std::string& /*FileName*/,
                              const std::string& /*ErrorMessage*/) {}
};

using SentFiles = std::vector<std::shared_ptr<CSentFile>>;
using ReceivedFiles = std::vector<std::shared_ptr<CReceivedFile>>;

// Moves interchange files between the practice's folders (Folders.qvl) and the
// clearinghouse: every outbound folder is swept, each file cut into rows, packed
// into envelopes of at most MaxKB * 1024 characters and posted part by part; sent
// files go to the history folder or are deleted. Waiting messages are fetched from
// the message list and saved in the inbound folders; the messages saved are
// acknowledged by the next request (PendMrkDown.qvl keeps them meanwhile, so a
// killed run loses nothing and saves nothing twice). Files also travel by FTP.
//
// Owns its own CSettings (the account, read at creation) and one clearinghouse
// session on them for every post. A file is read twice (once to count its parts, once to send
// them), so only one envelope is in memory at a time. Not thread-safe: one caller at a time.
class CFileTransfer : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QvlClteEng.CFileTransfer";
  static constexpr const char* kFileReceiptPage = "/qvlhipaaeng/QvlMainRec.asp";
  static constexpr const char* kFormattedBodyPage = "/qvlhipaaeng/SubmitFormattedBody.asp";
  static constexpr const char* kCatalogPage = "/qvlhipaaeng/QvlCatalogs.asp";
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

  // Fetches every waiting message, saves each in its document's inbound folder
  // (never over an existing file, under a name that stays inside that folder),
  // uploads it by FTP where configured and acknowledges it. FileCount becomes the
  // number of messages listed. No collection when a handler cancelled. Runs of
  // several processes on one installation take turns.
  std::optional<ReceivedFiles> ReceiveFiles(long& FileCount);

  // The clock of the file-name placeholders ("@Date" ...): the system's unless a host
  // keeps its own time.
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Starts sending the waiting catalog files (documents with IsCatalog 1) and returns.
  // The catalog component (DOVedezar.CCatalog) does the work one file at a time from
  // platform::DoEvents(): the caller keeps its message loop running (or calls DoEvents
  // while CatalogBusy()) until OnEndCatalogsTrans or OnCatalogError. Each block is
  // posted to QvlCatalogs.asp; a sent file goes to the history folder or is deleted,
  // then the next waiting file starts. A failed or cancelled file stays in the
  // outbound folder and is sent again, from its first block, by a later call. Errors
  // of the call itself carry "->SendCatalogs" in their source.
  void SendCatalogs();
  // True from the start of a catalog file until the transmission ends or fails.
  bool CatalogBusy() const;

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
  void Compact(const std::string& output_path, const std::string& pattern,
               const std::string& history_path);

  std::shared_ptr<CSettings> settings_;
  std::unique_ptr<ClearinghouseSession> session_;  // on settings_
  std::optional<DocumentSettingsFile> documents_;
  std::weak_ptr<CFileTransferEvents> events_;
  long send_counter_ = 0;
  std::string only_document_;
  Clock clock_;
  // The catalog transmission's state; its handler gets the component's callbacks.
  std::shared_ptr<CatalogTransmission> catalogs_;
  friend struct CatalogTransmission;
};

}  // namespace halcyra::connector
