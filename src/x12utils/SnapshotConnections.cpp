#include "x12utils/SnapshotConnections.h"

#include <optional>

#include "platform/AutomationError.h"
#include "platform/database/Transaction.h"

namespace halcyra::x12utils::m837Data {

// A snapshot is fixed at its first read, so the reader reads at once.
SnapshotConnections::Reader::Reader(const std::string& connection_string)
    : connection(connection_string), snapshot(connection) {
  connection.OpenRecordset("SELECT COUNT(*) FROM sqlite_master").Close();
}

SnapshotConnections::SnapshotConnections(const std::string& connection_string, int wanted) {
  std::optional<platform::database::Connection> lock;
  std::optional<platform::database::Transaction> held;
  if (wanted > 1) {
    try {
      lock.emplace(connection_string);
      held.emplace(*lock);
    } catch (const platform::AutomationError&) {
      // Without the lock the snapshots could differ: one connection reads alone.
      held.reset();
      lock.reset();
      wanted = 1;
    }
  }
  for (int i = 0; i < wanted; ++i) readers_.push_back(std::make_unique<Reader>(connection_string));
  // `held` rolls back here: nothing was written under the lock.
}

SnapshotConnections::~SnapshotConnections() = default;

void SnapshotConnections::End() {
  for (auto& reader : readers_) {
    reader->snapshot.End();
    reader->connection.Close();
  }
}

}  // namespace halcyra::x12utils::m837Data
