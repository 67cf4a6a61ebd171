#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/InterchangeStatements.h"

namespace halcyra::x12utils::m837Data {

// What every claim's transaction set takes from the interchange around it.
struct ClaimEnvelope {
  std::string sender_identifier;
  std::string receiver_identifier;
  std::string date;  // CCYYMMDD
  std::string time;  // HHMM
};

// One thread's reading of a batch's claims: the claim rows and the lookups, on a
// connection the caller keeps in a read snapshot, built into the context's document a
// few rows at a time. Readers on connections reading the same snapshot see the same
// rows in the same order (ClaimID order), so each can build its own share of one
// batch: the rows of a range of ClaimIDs. The connection and the context must outlive
// the reader; the reader points the context at its rows while it builds. One thread
// at a time.
class ClaimReader {
 public:
  ClaimReader(platform::database::Connection& connection, InterchangeContext& context,
              long BatchID);
  ~ClaimReader();
  ClaimReader(const ClaimReader&) = delete;
  ClaimReader& operator=(const ClaimReader&) = delete;

  // The ClaimIDs of the batch's claim rows, in order (a claim that joins twice is
  // there twice).
  std::vector<long long> RowClaimIDs();

  // Builds the next `count` claim rows (from the first, the first time), each as one
  // transaction set numbered from its row (row 0 is ST02 "0001"). Returns how many it
  // built: fewer than `count` when the rows end.
  long Build(long count, const ClaimEnvelope& envelope);

  // Builds the rows `first` .. `last` (counting from 0) of `ids` (RowClaimIDs), read by
  // their ClaimIDs, numbered as Build numbers them. Raises kInconsistentBatch when the
  // rows of those ClaimIDs are not exactly those rows.
  void BuildRows(const std::vector<long long>& ids, std::size_t first, std::size_t last,
                 const ClaimEnvelope& envelope);

 private:
  void Use(platform::database::Recordset& claims);
  void BuildTransaction(long number, const ClaimEnvelope& envelope);

  platform::database::Connection& connection_;
  InterchangeContext& context_;
  long batch_id_;
  InterchangeStatements statements_;
  platform::database::Recordset claims_;                  // Build's rows
  std::unique_ptr<platform::database::Statement> range_;  // BuildRows' rows
  bool reading_ = false;
  long position_ = 0;  // the row claims_ is on
};

}  // namespace halcyra::x12utils::m837Data
