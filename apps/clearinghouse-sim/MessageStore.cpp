#include "MessageStore.h"

#include <filesystem>

#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {

MessageStore::MessageStore(std::string folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  for (const auto& account : fs::directory_iterator(folder_)) {
    if (!account.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(account.path())) {
      if (file.path().extension() != ".xml") continue;
      try {
        std::int64_t id = std::stoll(file.path().stem().string());
        messages_[account.path().filename().string()][id] =
            halcyra::platform::ReadFileBytes(file.path().string());
        if (id >= next_id_) next_id_ = id + 1;
      } catch (const std::exception&) {
        // not one of ours: leave it alone
      }
    }
  }
}

std::string MessageStore::AccountFolder(const std::string& account) const {
  return folder_ + "/" + account;
}

std::int64_t MessageStore::Put(const std::string& account, const std::string& envelope_xml) {
  std::int64_t id = next_id_++;
  fs::create_directories(AccountFolder(account));
  halcyra::platform::ReplaceFileAtomically(
      AccountFolder(account) + "/" + std::to_string(id) + ".xml", envelope_xml);
  messages_[account][id] = envelope_xml;
  return id;
}

std::vector<MessageStore::Message> MessageStore::Waiting(const std::string& account,
                                                         std::size_t limit) const {
  std::vector<Message> result;
  auto found = messages_.find(account);
  if (found == messages_.end()) return result;
  for (const auto& [id, xml] : found->second) {
    if (result.size() >= limit) break;
    result.push_back({id, xml});
  }
  return result;
}

std::size_t MessageStore::WaitingCount(const std::string& account) const {
  auto found = messages_.find(account);
  return found == messages_.end() ? 0 : found->second.size();
}

bool MessageStore::Acknowledge(const std::string& account, std::int64_t id) {
  auto found = messages_.find(account);
  if (found == messages_.end() || found->second.erase(id) == 0) return false;
  std::error_code ignored;
  fs::remove(AccountFolder(account) + "/" + std::to_string(id) + ".xml", ignored);
  return true;
}

}  // namespace clearinghouse_sim
