#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace halcyra::connector {

// PendMrkDown.qvl: the messages saved but not yet acknowledged to the server, as
// <MsgIDs><Msg ID="..." sFileName="..."/>...</MsgIDs> (plain XML). The next request
// carries the list, so a run that stops after saving loses nothing.
//
// Before a message's files are moved into place, its entry is written with where
// their temporaries are and how long they are ("Saving"); loading finishes such an
// entry (moves what is still waiting into place) and keeps it for acknowledging. A
// temporary of another length (a power loss before it reached the disk) is removed
// with its entry instead, so the message comes again. A message killed at any
// step is therefore either not saved at all (it comes again) or saved exactly once
// and acknowledged by the next run. The file is always replaced whole, by a rename.
//
// Owned by one ReceiveFiles call, under the ReceiveLock. Not thread-safe.
class PendingAcknowledgements {
 public:
  static std::string DefaultPath();

  explicit PendingAcknowledgements(std::string path = DefaultPath());

  // Loads the list; a missing or unreadable file gives an empty one. Entries of an
  // interrupted save are finished (and the list saved); file errors are raised.
  void Load();
  void Save() const;
  void Clear();
  // Entries ready to acknowledge.
  long Count() const;
  // Appends a MsgIDs element with the ID and sFileName of every ready entry.
  pugi::xml_node AppendTo(pugi::xml_node parent) const;

  // One file written under a temporary name in a folder (ending with "/"), to be
  // moved to `name`.
  struct Placement {
    std::string folder;
    std::string temp;
    std::string name;
    std::uintmax_t size = 0;  // of the temporary as written
  };
  // Records a message whose files are written but not yet in place. `report` may be
  // null. Returns the entry, which lasts until Confirm, Drop, Clear or Load.
  pugi::xml_node BeginSave(const std::string& id, const Placement& file, const Placement* report);
  void SetFileName(pugi::xml_node entry, const std::string& name);
  // The files are in place: the entry is ready to acknowledge.
  void Confirm(pugi::xml_node entry);
  // Forgets the entry: the message is offered again.
  void Drop(pugi::xml_node entry);

 private:
  void Finish(pugi::xml_node entry);

  std::string path_;
  pugi::xml_document document_;
};

}  // namespace halcyra::connector
