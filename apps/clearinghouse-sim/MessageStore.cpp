#include "MessageStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "PrivateFile.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {

MessageStore::MessageStore(std::string folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  ::chmod(folder_.c_str(), 0700);
  std::int64_t highest = 0;
  for (const auto& account : fs::directory_iterator(folder_)) {
    if (!account.is_directory()) continue;
    RemoveTemporaries(account.path().string());
    for (const auto& file : fs::directory_iterator(account.path())) {
      if (file.path().extension() != ".xml") continue;
      try {
        std::int64_t id = std::stoll(file.path().stem().string());
        messages_[account.path().filename().string()][id] =
            halcyra::platform::ReadFileBytes(file.path().string());
        highest = std::max(highest, id);
      } catch (const std::exception&) {
        // not one of ours: leave it alone
      }
    }
  }
  // A state folder from before the counter file continues after its highest id.
  ids_ = std::make_unique<PersistentCounter>(folder_ + "/next-msgid", highest + 1);
}

std::string MessageStore::AccountFolder(const std::string& account) const {
  return folder_ + "/" + account;
}

std::string MessageStore::FileOf(const std::string& account, std::int64_t id) const {
  return AccountFolder(account) + "/" + std::to_string(id) + ".xml";
}

std::int64_t MessageStore::Put(const std::string& account, const std::string& envelope_xml) {
  const std::int64_t id = ids_->Next();
  Place(account, id, envelope_xml);
  Publish(account, id, envelope_xml);
  return id;
}

std::int64_t MessageStore::ReserveIds(std::int64_t count) {
  return ids_->Take(count);
}

void MessageStore::Place(const std::string& account, std::int64_t id,
                         const std::string& envelope_xml) {
  const std::string folder = AccountFolder(account);
  if (!fs::is_directory(folder)) {
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
  }
  WritePrivateFile(FileOf(account, id), envelope_xml);
}

void MessageStore::Publish(const std::string& account, std::int64_t id,
                           const std::string& envelope_xml) {
  std::lock_guard lock(mutex_);
  messages_[account][id] = envelope_xml;
}

std::vector<MessageStore::Message> MessageStore::Waiting(const std::string& account,
                                                         std::size_t limit, bool* more) const {
  std::vector<Message> result;
  std::lock_guard lock(mutex_);
  auto found = messages_.find(account);
  if (more) *more = false;
  if (found == messages_.end()) return result;
  for (const auto& [id, xml] : found->second) {
    if (result.size() >= limit) {
      if (more) *more = true;
      break;
    }
    result.push_back({id, xml});
  }
  return result;
}

std::size_t MessageStore::WaitingCount(const std::string& account) const {
  std::lock_guard lock(mutex_);
  auto found = messages_.find(account);
  return found == messages_.end() ? 0 : found->second.size();
}

bool MessageStore::Acknowledge(const std::string& account, std::int64_t id) {
  {
    std::lock_guard lock(mutex_);
    auto found = messages_.find(account);
    if (found == messages_.end() || found->second.erase(id) == 0) return false;
  }
  std::error_code ignored;
  fs::remove(FileOf(account, id), ignored);
  return true;
}

}  // namespace clearinghouse_sim
