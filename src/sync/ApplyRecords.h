#pragma once

#include <pugixml.hpp>

#include <cstddef>

#include "platform/database/Connection.h"
#include "platform/database/Transaction.h"
#include "sync/ApplyContext.h"

namespace halcyra::sync {

// Runs body (returning false when cancelled) in one write transaction and commits what
// it wrote: on success, on a cancel and before an error is passed on, so records applied
// before an error stay. The transaction is rolled back only when the commit itself
// fails (a crash loses the uncommitted rows, never half a statement).
template <class Body>
bool RunKeepingWrites(platform::database::Connection& connection, Body&& body) {
  platform::database::Transaction transaction(connection);
  bool finished = false;
  try {
    finished = body();
  } catch (...) {
    try {
      transaction.Commit();
    } catch (...) {
      // rolled back by the guard; the original error is the one reported
    }
    throw;
  }
  transaction.Commit();
  return finished;
}

// Applies the root's n records one at a time through a Writer made for this operation
// (Writer(ApplyContext&), Apply(record, 1-based number)), raising the progress after
// each; false when a listener cancelled.
template <class Writer>
bool ApplyEachRecord(ApplyContext& context, const pugi::xml_node& root, std::size_t n) {
  return RunKeepingWrites(*context.connection, [&] {
    Writer writer(context);
    std::size_t k = 0;
    for (pugi::xml_node record = root.first_child(); record; record = record.next_sibling()) {
      writer.Apply(record, ++k);
      bool cancel = false;
      context.progress(static_cast<double>(k) * 100.0 / static_cast<double>(n), cancel);
      if (cancel) return false;
    }
    return true;
  });
}

}  // namespace halcyra::sync
