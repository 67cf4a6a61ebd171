#include "Submissions.h"

#include <sys/stat.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "PrivateFile.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {
namespace {

// Keeps CR characters: the pending envelopes carry them in segment texts.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

SubmissionStore::SubmissionStore(std::string folder) : folder_(std::move(folder)) {}

std::string SubmissionStore::Digest(const std::string& body) {
  // FNV-1a, 64 bits, twice with different offsets: enough to tell a different
  // document under a reused control number.
  std::uint64_t a = 14695981039346656037ull, b = 1099511628211ull * 31;
  for (unsigned char c : body) {
    a = (a ^ c) * 1099511628211ull;
    b = (b ^ c) * 1099511628211ull + 7;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return text;
}

SubmissionStore::Account& SubmissionStore::Load(const std::string& account) {
  auto found = accounts_.find(account);
  if (found != accounts_.end()) return found->second;
  Account& loaded = accounts_[account];
  const fs::path folder = fs::path(folder_) / account;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return loaded;
  RemoveTemporaries(folder.string());
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".xml") continue;
    pugi::xml_document document;
    if (!document.load_file(entry.path().c_str(), kParseOptions)) continue;
    pugi::xml_node root = document.child("Submission");
    loaded.interchanges[entry.path().stem().string()] = {root.attribute("Digest").as_string(),
                                                         root.child_value("Reply")};
    for (pugi::xml_node claim : root.children("Claim"))
      loaded.claims.insert(Upper(claim.attribute("Number").as_string()));
    for (pugi::xml_node message : root.children("Pending"))
      loaded.pending[entry.path().stem().string()].push_back(
          {message.attribute("MsgID").as_llong(), message.text().as_string()});
  }
  return loaded;
}

std::optional<SubmissionStore::First> SubmissionStore::Find(const std::string& account,
                                                            const std::string& control_number) {
  Account& known = Load(account);
  auto found = known.interchanges.find(control_number);
  if (found == known.interchanges.end()) return std::nullopt;
  return found->second;
}

bool SubmissionStore::ClaimAccepted(const std::string& account, const std::string& claim_number) {
  return Load(account).claims.count(Upper(claim_number)) > 0;
}

void SubmissionStore::Record(const std::string& account, const std::string& control_number,
                             const std::string& digest, const std::string& reply,
                             const std::vector<std::string>& accepted_claims,
                             const std::vector<QueuedMessage>& pending) {
  Account& known = Load(account);
  known.interchanges[control_number] = {digest, reply};
  for (const std::string& claim : accepted_claims) known.claims.insert(Upper(claim));
  if (!pending.empty()) known.pending[control_number] = pending;
  Write(account, control_number, accepted_claims, pending);
}

void SubmissionStore::Finished(const std::string& account, const std::string& control_number) {
  Account& known = Load(account);
  if (known.pending.erase(control_number) == 0) return;
  std::vector<std::string> accepted;
  const fs::path path = fs::path(folder_) / account / (control_number + ".xml");
  pugi::xml_document document;
  if (document.load_file(path.c_str(), kParseOptions))
    for (pugi::xml_node claim : document.child("Submission").children("Claim"))
      accepted.emplace_back(claim.attribute("Number").as_string());
  Write(account, control_number, accepted, {});
}

std::vector<SubmissionStore::Unfinished> SubmissionStore::UnfinishedRecords() {
  std::vector<Unfinished> records;
  std::error_code error;
  if (!fs::is_directory(folder_, error)) return records;
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    if (!entry.is_directory()) continue;
    const std::string account = entry.path().filename().string();
    for (const auto& [control, pending] : Load(account).pending)
      records.push_back({account, control, pending});
  }
  return records;
}

void SubmissionStore::Write(const std::string& account, const std::string& control_number,
                            const std::vector<std::string>& accepted_claims,
                            const std::vector<QueuedMessage>& pending) {
  const fs::path folder = fs::path(folder_) / account;
  if (!fs::is_directory(folder)) {
    fs::create_directories(folder);
    ::chmod(folder_.c_str(), 0700);
    ::chmod(folder.c_str(), 0700);
  }
  const First& first = accounts_[account].interchanges[control_number];
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("Submission");
  root.append_attribute("Digest") = first.digest.c_str();
  root.append_child("Reply").text().set(first.reply.c_str());
  for (const std::string& claim : accepted_claims)
    root.append_child("Claim").append_attribute("Number") = claim.c_str();
  for (const QueuedMessage& message : pending) {
    pugi::xml_node node = root.append_child("Pending");
    node.append_attribute("MsgID") = static_cast<long long>(message.id);
    node.text().set(message.envelope_xml.c_str());
  }
  std::ostringstream out;
  document.save(out, "", pugi::format_raw);
  WritePrivateFile((folder / (control_number + ".xml")).string(), out.str());
}

}  // namespace clearinghouse_sim
