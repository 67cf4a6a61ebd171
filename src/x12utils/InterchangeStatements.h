#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/database/Connection.h"

namespace halcyra::x12utils::m837Data {

// The per-claim and per-line queries of an interchange, prepared once on the
// builder's connection and re-bound for every claim and line. Every key and text
// taken from the database goes in as a parameter.
class InterchangeStatements {
 public:
  explicit InterchangeStatements(platform::database::Connection& connection);

  // The rows of a single-row lookup by one key, run once per key and kept for the
  // interchange: every query reads the same snapshot, so the same key gives the same
  // rows. The recordset stays on its first row; callers only read it. An `as_key`
  // value is bound through KeyParameter, any other as text.
  const platform::database::Recordset& Lookup(platform::database::Statement& statement,
                                              const std::string& value, bool as_key);

  // Header and billing provider level.
  platform::database::Statement Submitter;        // ETIN
  platform::database::Statement BillingProvider;  // PayerInfoID
  platform::database::Statement Contact;          // Username
  platform::database::Statement ReceiverName;     // ETIN
  platform::database::Statement Payer;            // PayerInfoID
  // Claim information.
  platform::database::Statement ObligatedToAcceptSum;  // ClaimID
  // Claim providers and other payer.
  platform::database::Statement ReferringProvider;          // ClaimID
  platform::database::Statement RenderingPayerInfoOfPayer;  // ClaimID
  platform::database::Statement RenderingPayerInfo;         // PayerInfoID
  platform::database::Statement ServiceFacility;            // OutsideFacilityID
  platform::database::Statement OtherSubscriber;            // ClaimID
  platform::database::Statement OtherPayerPaidSum;          // ClaimID
  platform::database::Statement OtherPayerAllowedSum;       // ClaimID
  platform::database::Statement AdjudicationDate;           // ClaimID
  // Service lines.
  platform::database::Statement Lines;             // ClaimID
  platform::database::Statement LineAdjustments;   // ClaimID, LineID
  platform::database::Statement OrderingProvider;  // ProviderID
  platform::database::Statement CertificateForm;   // DMERCInfoID

 private:
  std::map<std::pair<const platform::database::Statement*, std::string>,
           platform::database::Recordset>
      lookups_;
};

// The claim query of a batch (BatchID as its one parameter).
extern const std::string_view kClaimQuery;
// The number of claims of a batch that are ready to be generated.
extern const std::string_view kClaimCountQuery;

// A key read as text, bound as a whole number when it is one (so it compares with
// the integer key columns) and as text otherwise.
platform::database::Value KeyParameter(const std::string& text);

}  // namespace halcyra::x12utils::m837Data
