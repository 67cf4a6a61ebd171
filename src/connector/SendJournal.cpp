/*
 * Keeps the send journal as an XML file that each call reloads and, when it changes, replaces
 * whole; SendAttempt walks one file through it. The attempt's constructor takes the file's full
 * identity and reuses a matching entry. BeforeLastPart checks the identity again and records the
 * token and body, and AfterLastPart compares only size and time. Done forgets the entry once the
 * file is archived. StopPoint names mark the steps between these writes.
 */
#include "connector/SendJournal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "platform/AutomationError.h"
#include "platform/ContentDigest.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/StopPoint.h"

namespace halcyra::connector {
namespace {

constexpr const char* kSource = "SendJournal";

}  // namespace

FileIdentity FileIdentity::StatOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) platform::RaiseFileError(errno, kSource, path);
  // The modification time is seconds times 10^9 plus nanoseconds; the digest is left empty.
  return {static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          {}};
}

FileIdentity FileIdentity::Of(const std::string& path) {
  FileIdentity identity = StatOf(path);
  // Reads the whole file, so this is the costly form.
  identity.digest = platform::FileDigest(path);
  return identity;
}

std::string SendJournal::DefaultPath() {
  return platform::ComponentFolder() + "/SendJournal.qvl";
}

SendJournal::SendJournal(std::string path) : path_(std::move(path)) {}

pugi::xml_document SendJournal::Load() const {
  pugi::xml_document document;
  if (!platform::FileExists(path_) ||
      !document.load_file(path_.c_str(), pugi::parse_default & ~pugi::parse_eol) ||
      !document.child("SendJournal")) {
    // A missing file, an unparseable one or one without the root is treated as an empty journal.
    document.reset();
    document.append_child("SendJournal");
  }
  return document;
}

void SendJournal::Save(const pugi::xml_document& document) const {
  std::ostringstream out;
  // Raw output adds no indentation, so the stored text is unchanged.
  document.save(out, "", pugi::format_raw);
  platform::ReplaceFileAtomically(path_, out.str(), 0600);
}

std::vector<SendJournal::Entry> SendJournal::Entries() const {
  std::vector<Entry> entries;
  const pugi::xml_document document = Load();
  for (pugi::xml_node file : document.child("SendJournal").children("File"))
    entries.push_back({file.attribute("Path").value(),
                       file.attribute("Name").value(),
                       file.attribute("History").value(),
                       {file.attribute("Size").as_llong(), file.attribute("Modified").as_llong(),
                        file.attribute("Digest").value()},
                       file.attribute("Token").value(),
                       file.text().get()});
  return entries;
}

void SendJournal::Record(const Entry& entry) {
  pugi::xml_document document = Load();
  pugi::xml_node root = document.child("SendJournal");
  // Any older entry of the path goes first, so each path has at most one entry.
  root.remove_child(root.find_child_by_attribute("File", "Path", entry.path.c_str()));
  pugi::xml_node file = root.append_child("File");
  file.append_attribute("Path") = entry.path.c_str();
  file.append_attribute("Name") = entry.name.c_str();
  file.append_attribute("History") = entry.history.c_str();
  file.append_attribute("Size") = static_cast<long long>(entry.identity.size);
  file.append_attribute("Modified") = static_cast<long long>(entry.identity.modified);
  file.append_attribute("Digest") = entry.identity.digest.c_str();
  file.append_attribute("Token") = entry.token.c_str();
  file.text().set(entry.last_part.c_str());
  Save(document);
}

void SendJournal::Forget(const std::string& path) {
  pugi::xml_document document = Load();
  pugi::xml_node root = document.child("SendJournal");
  // An unknown path writes nothing.
  if (!root.remove_child(root.find_child_by_attribute("File", "Path", path.c_str()))) return;
  if (root.first_child()) {
    Save(document);
    return;
  }
  // With no entry left, the journal file is removed instead of being saved empty.
  std::remove(path_.c_str());
}

std::vector<SendJournal::Entry> SendJournal::TakeArchived() {
  std::vector<Entry> archived;
  // Iterates a loaded copy while each Forget reloads and rewrites the file.
  for (Entry& entry : Entries())
    if (!platform::FileExists(entry.path)) {
      Forget(entry.path);
      archived.push_back(std::move(entry));
    }
  return archived;
}

SendAttempt::SendAttempt(SendJournal& journal, std::string path, std::string name,
                         std::string history)
    : journal_(journal) {
  const FileIdentity identity = FileIdentity::Of(path);
  for (SendJournal::Entry& earlier : journal_.Entries()) {
    if (earlier.path != path) continue;
    if (earlier.identity == identity) {
      entry_ = std::move(earlier);
      // recorded_ is set so that Done forgets the reused entry.
      resumable_ = recorded_ = true;
      return;
    }
    // The file was rewritten since that entry, so the entry goes and the attempt starts fresh,
    // neither resumable nor recorded.
    journal_.Forget(path);
  }
  entry_.identity = identity;
  entry_.path = std::move(path);
  entry_.name = std::move(name);
  entry_.history = std::move(history);
}

void SendAttempt::Abandon() {
  journal_.Forget(entry_.path);
  resumable_ = recorded_ = false;
}

void SendAttempt::RaiseChanged(const std::string& when) const {
  // failure_ is mutable so that the const AfterLastPart can set it before throwing.
  failure_ = std::string(platform::kFileChangedWhileSent.text) + " (" + when +
             "); it stays in the outbound folder";
  throw platform::AutomationError(platform::kFileChangedWhileSent, kSource, failure_);
}

void SendAttempt::BeforeLastPart(const std::string& token, const std::string& body) {
  // A full digest check is made here, because nothing is posted yet and a changed file can still
  // be held back.
  if (!(FileIdentity::Of(entry_.path) == entry_.identity))
    RaiseChanged("before its last part, which was not sent");
  entry_.token = token;
  entry_.last_part = body;
  // The entry is written before the last part is posted, so a run killed after posting leaves it
  // for the next run to resume.
  journal_.Record(entry_);
  recorded_ = true;
  platform::StopPoint("send-journaled");
}

void SendAttempt::AfterLastPart() const {
  platform::StopPoint("send-last-posted");
  // Only size and time are compared here, which catches a write without reading the file again.
  if (!FileIdentity::StatOf(entry_.path).SameStat(entry_.identity))
    RaiseChanged("while its last part was sent; the clearinghouse has it as before");
}

void SendAttempt::Done() {
  platform::StopPoint("send-archived");
  // An attempt that stopped before recording has no entry to remove.
  if (recorded_) journal_.Forget(entry_.path);
  recorded_ = false;
}

}  // namespace halcyra::connector
