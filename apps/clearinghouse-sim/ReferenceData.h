#pragma once

#include <string>

namespace clearinghouse_sim {

// The synchronization page's data: one file per request ID (1 icd9.xml, 2
// procedures.xml, 3 entities.xml, 4 masterproviders.xml, 5 chsettings.xml, 6
// icd10.xml), taken from STATE/sync/ when there, else from DATA/sync/.
//
// LastUpdate: a record is new when its Changed attribute (or its root's) is later
// than the request's LastUpdate, or when neither has one. Entities, master providers
// and the settings record are sent when new; a code table is sent whole when any of
// its records is new, and empty otherwise, because the client replaces the table with
// the file. A LastUpdate that is no "yyyy-mm-dd HH:MM:SS" date sends everything.
// Changed never leaves the server.
class ReferenceData {
 public:
  ReferenceData(std::string data_folder, std::string state_folder);

  // The reply for a request; empty when the request ID is unknown.
  std::string Reply(int request_id, const std::string& last_update) const;

  // Writes generated code tables of this edition to STATE/sync/ (see GeneratedCodes.h).
  void WriteGeneratedCodes(int edition) const;

 private:
  std::string data_folder_;
  std::string state_folder_;
};

}  // namespace clearinghouse_sim
