#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace clearinghouse_sim {

// Messages waiting for each account, kept as files "mailbox/<account>/<MsgID>.xml"
// (the envelope XML) in the state folder. A message stays until a request
// acknowledges its MsgID. Not thread-safe; the server serialises access.
class MessageStore {
 public:
  explicit MessageStore(std::string folder);

  struct Message {
    std::int64_t id;
    std::string envelope_xml;
  };

  // Stores a message and returns its new MsgID.
  std::int64_t Put(const std::string& account, const std::string& envelope_xml);
  // Up to `limit` waiting messages, oldest first.
  std::vector<Message> Waiting(const std::string& account, std::size_t limit) const;
  std::size_t WaitingCount(const std::string& account) const;
  // Removes the account's message with this id; false when it has none.
  bool Acknowledge(const std::string& account, std::int64_t id);

 private:
  std::string AccountFolder(const std::string& account) const;

  std::string folder_;
  std::int64_t next_id_ = 1;
  std::map<std::string, std::map<std::int64_t, std::string>> messages_;
};

}  // namespace clearinghouse_sim
