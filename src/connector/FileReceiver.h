#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "connector/CFileTransfer.h"
#include "connector/PendingAcknowledgements.h"
#include "connector/ReceivedMessage.h"

namespace halcyra::errviewer {
class CErrViewer;
}  // namespace halcyra::errviewer

namespace halcyra::connector {

class ClearinghouseSession;
class ServerReply;
namespace envelope {
class QvlEnvelope;
}  // namespace envelope
namespace ftp {
class CFtpClient;
}  // namespace ftp
// One CFileTransfer::ReceiveFiles call. The message list is fetched in cycles; each
// message is saved in its document's inbound folder and acknowledged by the next
// request. A message is written under a temporary name, recorded in PendMrkDown.qvl
// and only then moved to its final name, so a run killed at any step leaves every
// message either unsaved (it comes again) or saved once and acknowledged next time.
//
// Borrows the transfer (its document settings), its session and its clock for the
// call, and holds the ReceiveLock for it: runs of several processes on one
// installation take turns. Not thread-safe.
class FileReceiver {
 public:
  FileReceiver(CFileTransfer& transfer, ClearinghouseSession& session,
               std::weak_ptr<CFileTransferEvents> events, const CFileTransfer::Clock& clock);
  ~FileReceiver();
  FileReceiver(const FileReceiver&) = delete;
  FileReceiver& operator=(const FileReceiver&) = delete;

  // The whole call, as ReceiveFiles describes it; an error is raised with where the
  // call stood, after the messages already saved were acknowledged.
  std::optional<ReceivedFiles> Receive(long& FileCount);

 private:
  // A message's files once in place.
  struct Saved {
    std::string file_name;
    std::string report_file;  // full path of the error report, "" when none was written
  };

  std::optional<ReceivedFiles> Run(long& FileCount);
  void Prepare();
  // One request and its reply; nullopt when a handler cancelled.
  std::optional<bool> Cycle(long& FileCount);
  std::string Post();
  // The reply's root, once it is XML with a MoreMsgs and carries no refusal.
  pugi::xml_node CheckedAnswer(const ServerReply& parsed, const std::string& reply) const;
  void RaiseRefusal(const pugi::xml_node& answer) const;

  bool ReceiveMessage(const pugi::xml_node& message);
  ReceivedMessage Describe(const pugi::xml_node& message);
  Saved Save(ReceivedMessage& received);
  void Write(const ReceivedMessage& received, PendingAcknowledgements::Placement& file);
  std::optional<PendingAcknowledgements::Placement> WriteReport(const ReceivedMessage& received);
  Saved Place(const ReceivedMessage& received, const PendingAcknowledgements::Placement& file,
              const std::optional<PendingAcknowledgements::Placement>& report);
  void Announce(const ReceivedMessage& received, const Saved& saved);
  void ReportErrors(const ReceivedMessage& received);
  void Upload(const ReceivedMessage& received, const Saved& saved);
  bool Offer(const ReceivedMessage& received, const Saved& saved);
  void Keep(const ReceivedMessage& received, const Saved& saved);

  std::string ChooseFileName(const std::string& folder, const std::string& name_template,
                             const ReceivedMessage& received, bool report_name) const;
  void FlushWritten();
  void Undo();
  void AcknowledgeSaved();

  std::shared_ptr<CFileTransferEvents> Events() const { return events_.lock(); }
  const DocumentSettingsFile& Documents() const { return transfer_.Documents(); }

  CFileTransfer& transfer_;
  ClearinghouseSession& session_;
  std::weak_ptr<CFileTransferEvents> events_;
  const CFileTransfer::Clock& clock_;

  ReceivedFiles files_;
  PendingAcknowledgements pending_;
  pugi::xml_document request_;
  pugi::xml_node root_;       // RQ
  pugi::xml_node header_;     // RQ/RH
  pugi::xml_node sent_list_;  // the acknowledgement list the request carries
  std::shared_ptr<errviewer::CErrViewer> viewer_;
  std::shared_ptr<ftp::CFtpClient> ftp_;
  std::shared_ptr<envelope::QvlEnvelope> envelope_;
  long listed_ = 0;  // messages in the current reply

  // Where the call stands, for the description of an error.
  std::string step_;
  std::string file_path_;
  std::string doc_id_;

  // The message being saved: its PendMrkDown entry, and its files before and after
  // they were moved into place (undone when its handling fails).
  pugi::xml_node in_flight_;
  std::vector<std::string> temporaries_;
  std::vector<std::string> placed_;
  // Folders written since the last flush.
  std::set<std::string> written_;
};

}  // namespace halcyra::connector
