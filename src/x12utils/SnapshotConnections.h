#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/database/Connection.h"
#include "platform/database/ReadSnapshot.h"

namespace halcyra::x12utils::m837Data {

// Connections to one database that all read the same snapshot of it, so threads can
// share the reading of one consistent state. Each is in a read snapshot (ReadSnapshot)
// from construction until End or destruction. While they begin, a further connection
// holds the write lock for a moment, so nothing can be committed between them; when
// that lock cannot be had (another writer keeps it past the busy timeout, a read-only
// file), there is only one connection. Owns its connections; each is for one thread
// at a time.
class SnapshotConnections {
 public:
  SnapshotConnections(const std::string& connection_string, int wanted);
  ~SnapshotConnections();
  SnapshotConnections(const SnapshotConnections&) = delete;
  SnapshotConnections& operator=(const SnapshotConnections&) = delete;

  int Count() const { return static_cast<int>(readers_.size()); }
  platform::database::Connection& operator[](int index) { return readers_.at(index)->connection; }

  // Ends every snapshot and closes the connections.
  void End();

 private:
  struct Reader {
    explicit Reader(const std::string& connection_string);
    platform::database::Connection connection;
    platform::database::ReadSnapshot snapshot;
  };
  std::vector<std::unique_ptr<Reader>> readers_;
};

}  // namespace halcyra::x12utils::m837Data
