#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PersistentCounter.h"

namespace clearinghouse_sim {

// Messages waiting for each account, kept as files "mailbox/<account>/<MsgID>.xml"
// (the envelope XML) in the state folder. A message stays until a request
// acknowledges its MsgID. MsgIDs come from "mailbox/next-msgid", so an id is never
// used twice, not even after a restart: a stale acknowledgement cannot remove a newer
// message. Thread-safe; files are written outside the lock.
class MessageStore {
 public:
  explicit MessageStore(std::string folder);

  struct Message {
    std::int64_t id;
    std::string envelope_xml;
  };

  // Stores a message and returns its new MsgID.
  std::int64_t Put(const std::string& account, const std::string& envelope_xml);

  // The same in steps, for messages that must be recorded elsewhere first: the first
  // of `count` new MsgIDs; the message's file under its id (not listed yet, so no
  // client can take it before the caller's record says it is queued; writing it
  // again writes the same file); then listing it. A restart lists every file.
  std::int64_t ReserveIds(std::int64_t count);
  void Place(const std::string& account, std::int64_t id, const std::string& envelope_xml);
  void Publish(const std::string& account, std::int64_t id, const std::string& envelope_xml);
  // Up to `limit` waiting messages, oldest first, and whether more wait.
  std::vector<Message> Waiting(const std::string& account, std::size_t limit,
                               bool* more = nullptr) const;
  std::size_t WaitingCount(const std::string& account) const;
  // Removes the account's message with this id; false when it has none.
  bool Acknowledge(const std::string& account, std::int64_t id);

 private:
  std::string AccountFolder(const std::string& account) const;
  std::string FileOf(const std::string& account, std::int64_t id) const;

  std::string folder_;
  std::unique_ptr<PersistentCounter> ids_;
  mutable std::mutex mutex_;  // guards messages_
  std::map<std::string, std::map<std::int64_t, std::string>> messages_;
};

}  // namespace clearinghouse_sim
