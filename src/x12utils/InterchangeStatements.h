#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/database/Connection.h"

namespace halcyra::m837Data {

// The per-claim and per-line queries of an interchange, prepared once on the
// builder's connection and re-bound for every claim and line. Every key and text
// taken from the database goes in as a parameter.
class InterchangeStatements {
 public:
  explicit InterchangeStatements(db::Connection& connection);

  // The rows of a single-row lookup by one key, run once per key and kept for the
  // interchange: every query reads the same snapshot, so the same key gives the same
  // rows. The recordset stays on its first row; callers only read it. An `asKey`
  // value is bound through KeyParameter, any other as text.
  const db::Recordset& Lookup(db::Statement& statement, const std::string& value, bool asKey);

  // Header and billing provider level.
  db::Statement Submitter;        // ETIN
  db::Statement BillingProvider;  // PayerInfoID
  db::Statement Contact;          // Username
  db::Statement ReceiverName;     // ETIN
  db::Statement Payer;            // PayerInfoID
  // Claim information.
  db::Statement ObligatedToAcceptSum;  // ClaimID
  // Claim providers and other payer.
  db::Statement ReferringProvider;          // ClaimID
  db::Statement RenderingPayerInfoOfPayer;  // ClaimID
  db::Statement RenderingPayerInfo;         // PayerInfoID
  db::Statement ServiceFacility;            // OutsideFacilityID
  db::Statement OtherSubscriber;            // ClaimID
  db::Statement OtherPayerPaidSum;          // ClaimID
  db::Statement OtherPayerAllowedSum;       // ClaimID
  db::Statement AdjudicationDate;           // ClaimID
  // Service lines.
  db::Statement Lines;             // ClaimID
  db::Statement LineAdjustments;   // ClaimID, LineID
  db::Statement OrderingProvider;  // ProviderID
  db::Statement CertificateForm;   // DMERCInfoID

 private:
  std::map<std::pair<const db::Statement*, std::string>, db::Recordset> lookups_;
};

// The claim query of a batch (BatchID as its one parameter).
extern const std::string_view kClaimQuery;
// The number of claims of a batch that are ready to be generated.
extern const std::string_view kClaimCountQuery;

// A key read as text, bound as a whole number when it is one (so it compares with
// the integer key columns) and as text otherwise.
db::Value KeyParameter(const std::string& text);

}  // namespace halcyra::m837Data
