#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "CatalogReceipt.h"
#include "FileReceipt.h"
#include "MessageStore.h"
#include "PersistentCounter.h"
#include "Submissions.h"

namespace clearinghouse_sim {

// The clearinghouse's pages: each turns the posted document of an authenticated
// account into the reply document. Page paths compare without regard to case.
// Handle runs on many connection threads at once: the stores lock for themselves,
// and a page that keeps state of its own must guard it.
class Pages {
 public:
  // A claim document and its answers are one durable step: the submission is
  // recorded with its answers before they are queued, and a server killed in between
  // queues them when it starts again. With auto_ack, an accepted claim document gets a
  // TA1 and a 997 queued for the account at once. With claim_results, it is reviewed as a
  // clearinghouse does (ClaimReview.h, duplicate claim numbers) and gets a TA1 (rejecting an
  // inconsistent envelope), a 997 (accepting or rejecting each transaction set) and a notification
  // with every claim's result and a file report.
  Pages(AccountStore& accounts, MessageStore& messages, std::string data_folder,
        std::string state_folder, bool auto_ack = false, bool claim_results = false);

  // The reply text, or nothing for a page that does not exist.
  std::optional<std::string> Handle(const std::string& account, const std::string& path,
                                    const std::string& body);

  // The files received through the submission pages.
  FileReceipt& Files() { return files_; }
  // The catalogs joined from the blocks posted to QvlCatalogs.asp.
  CatalogReceipt& CatalogFiles() { return catalogs_; }

  // A control number for an interchange of our own (the test hooks' messages).
  long TakeControlNumber() { return static_cast<long>(ack_controls_.Next()); }

 private:
  std::string DocumentSubmit(const std::string& account, const std::string& body);
  // The answers to a reviewed claim document, in queue order: the TA1, then the 997 and
  // the notification, or for 005010 the 999 and the 277CA (Answers5010.h).
  std::vector<std::string> ClaimResultMessages(const std::string& account,
                                               const struct InterchangeReview& review,
                                               const std::vector<bool>& duplicates);
  // Queues the answers of submissions a killed server recorded but did not queue.
  void FinishSubmissions();
  long NextAckControlNumber();
  std::string DirList(const std::string& account, const std::string& body);
  std::string Catalogs(const std::string& account, const std::string& body);
  std::string InterchangeDocuments(const std::string& account, const std::string& body);
  std::string ChangePassword(const std::string& account, const std::string& body);
  std::string Synchronization(const std::string& account, const std::string& body);

  AccountStore& accounts_;
  MessageStore& messages_;
  std::string data_folder_;
  std::string state_folder_;
  bool auto_ack_;
  bool claim_results_;
  std::mutex submit_mutex_;  // one claim document at a time: first results, claim numbers
  SubmissionStore submissions_;
  PersistentCounter ack_controls_;  // control numbers of our acknowledgements
  FileReceipt files_;
  CatalogReceipt catalogs_;
};

}  // namespace clearinghouse_sim
