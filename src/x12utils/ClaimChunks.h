#pragma once

#include "x12utils/ClaimReader.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/SnapshotConnections.h"

namespace halcyra::x12utils::m837Data {

// Builds every claim row of a batch into the context's document as one transaction
// set each, in the rows' order, and returns how many it built. With more than one of
// `connections` (all on one snapshot), the rows are built in chunks of some claims on
// as many threads, the caller's among them, each thread reading only its own chunks'
// rows (by their ClaimIDs) into a document of its own; the chunks are appended to the
// context's document in order: the result is byte for byte what one thread builds.
// An error of any claim is raised on the caller's thread, the error of the first
// failing claim in row order, once every helper thread has stopped. `ClaimCount` (the
// claims expected) sizes the document after the first claims.
long BuildClaims(InterchangeContext& Context, SnapshotConnections& connections, long BatchID,
                 long ClaimCount, const ClaimEnvelope& envelope);

}  // namespace halcyra::x12utils::m837Data
