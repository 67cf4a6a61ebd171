#pragma once

#include <string>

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
// range of rows at a time. Two readers on connections reading the same snapshot see
// the same rows in the same order, so each can build its own share of one batch.
// The connection and the context must outlive the reader; the reader points the
// context at its rows while it lives and clears that when it goes. One thread at a
// time.
class ClaimReader {
 public:
  ClaimReader(platform::database::Connection& connection, InterchangeContext& context,
              long BatchID);
  ~ClaimReader();
  ClaimReader(const ClaimReader&) = delete;
  ClaimReader& operator=(const ClaimReader&) = delete;

  // Builds claim rows first .. first + count - 1 (counting from 0), each as one
  // transaction set numbered from its row (row 0 is ST02 "0001"); the rows before
  // `first` that this reader has not passed yet are passed over unread. Returns how
  // many it built: fewer than `count` when the rows end.
  long Build(long first, long count, const ClaimEnvelope& envelope);

 private:
  void BuildTransaction(long number, const ClaimEnvelope& envelope);

  InterchangeContext& context_;
  platform::database::Recordset claims_;
  InterchangeStatements statements_;
  long position_ = 0;  // the row the recordset is on
};

}  // namespace halcyra::x12utils::m837Data
