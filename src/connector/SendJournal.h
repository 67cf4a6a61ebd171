#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connector/TransferLock.h"

namespace halcyra::connector {

// What makes a file the file that was sent: its size, its modification time (in
// nanoseconds) and a digest of its bytes.
struct FileIdentity {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  std::string digest;

  // Reads the file whole (in blocks) for its digest. Raises the file errors.
  static FileIdentity Of(const std::string& path);
  // Size and time only: what a write changes, without reading the file.
  static FileIdentity StatOf(const std::string& path);
  bool SameStat(const FileIdentity& other) const {
    return size == other.size && modified == other.modified;
  }
  bool operator==(const FileIdentity& other) const = default;
};

// SendJournal.qvl in the installation folder: the files whose last part is going out
// or went out, and are not archived yet, as
//   <SendJournal><File Path Name History Size Modified Digest Token>LAST PART</File>…
// (plain XML, replaced whole by a rename and flushed, so a kill leaves the old list or
// the new one). An entry is written before a file's last part is posted and removed
// once the file is in the history folder (or deleted). The next run reports an entry
// whose file is gone as sent, and posts the recorded last part of one whose file is
// there unchanged (SendAttempt::Resumable), so a file the clearinghouse may already
// hold whole is never posted again under a new token.
//
// Used only under the SendLock, by one SendFiles at a time. Not thread-safe.
class SendJournal {
 public:
  static std::string DefaultPath();

  struct Entry {
    std::string path;     // the file in the outbound folder
    std::string name;     // its name there
    std::string history;  // the history folder ("" = delete when sent)
    FileIdentity identity;
    std::string token;      // the FileToken of its parts
    std::string last_part;  // the last part's body as it was posted
  };

  explicit SendJournal(std::string path = DefaultPath());

  // The entries left by earlier runs; a missing or unreadable file gives none.
  std::vector<Entry> Entries() const;
  // Adds (or replaces) the entry of entry.path and saves.
  void Record(const Entry& entry);
  // Removes the entry of a path and saves (the file is gone when no entry is left).
  void Forget(const std::string& path);
  // The entries whose file has left the outbound folder (a run stopped after archiving
  // it), forgotten as they are returned.
  std::vector<Entry> TakeArchived();

 private:
  pugi::xml_document Load() const;
  void Save(const pugi::xml_document& document) const;

  std::string path_;
};

// One file's sending under the journal: its identity when the sending starts, checked
// again before its last part goes out (when the entry is recorded) and right after.
// A file the journal already names, unchanged, is Resumable: its recorded last part
// is to be posted again instead of the file.
class SendAttempt {
 public:
  // Reads the file for its identity; an entry of the path for another identity (the
  // file was rewritten since) is forgotten.
  SendAttempt(SendJournal& journal, std::string path, std::string name, std::string history);

  bool Resumable() const { return resumable_; }
  const std::string& LastPart() const { return entry_.last_part; }
  // The clearinghouse keeps nothing under the recorded token: the file is sent afresh.
  void Abandon();

  // Raises kFileChangedWhileSent when the file changed since the start: the last
  // part is then not posted, so the clearinghouse never completes the upload and
  // keeps no file from it. Otherwise records the entry, with the last part's body.
  void BeforeLastPart(const std::string& token, const std::string& body);
  // Raises kFileChangedWhileSent when a write came while the last part was posted:
  // the clearinghouse holds the file as it was before that write.
  void AfterLastPart() const;
  // The file is in the history folder or deleted: its entry goes.
  void Done();

  const std::string& Name() const { return entry_.name; }
  // Why the file was found changed; "" while it was not.
  const std::string& Failure() const { return failure_; }

 private:
  [[noreturn]] void RaiseChanged(const std::string& when) const;

  SendJournal& journal_;
  SendJournal::Entry entry_;
  bool recorded_ = false;
  bool resumable_ = false;
  mutable std::string failure_;
};

// Lets one SendFiles at a time work on an installation: two would list the same
// files and post each twice. The TransferLock "SendFiles.lock".
class SendLock : public TransferLock {
 public:
  static constexpr const char* kFileName = "SendFiles.lock";
  SendLock() : TransferLock(kFileName) {}
};

}  // namespace halcyra::connector
