#include "x12utils/ClaimReader.h"

#include <cstdio>

#include "platform/AutomationError.h"
#include "x12utils/BillingProviderLoops.h"
#include "x12utils/InconsistentClaim.h"
#include "x12utils/VersionRules.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

using namespace mCreateFileFunctions;

namespace {

constexpr const char* kSource = "BuildInterchange";

// The first row of a lookup, or the missing-record error naming the lookup.
const platform::database::Recordset& Lookup(InterchangeStatements& statements,
                                            platform::database::Statement& statement,
                                            const std::string& value, bool as_key,
                                            const std::string& what) {
  const platform::database::Recordset& row = statements.Lookup(statement, value, as_key);
  if (row.IsEOF()) platform::RaisePlatformError(platform::kNoCurrentRecord, kSource, what);
  return row;
}

}  // namespace

ClaimReader::ClaimReader(platform::database::Connection& connection, InterchangeContext& context,
                         long BatchID)
    : connection_(connection), context_(context), batch_id_(BatchID), statements_(connection) {
  context_.LineColumns.clear();
  context_.Statements = &statements_;
}

ClaimReader::~ClaimReader() {
  context_.ClaimRecordset = nullptr;
  context_.ClaimColumns.clear();
  context_.LineColumns.clear();
  context_.Statements = nullptr;
  context_.LineRecordset = platform::database::Recordset();
  context_.CurrentLineNo = 0;
}

// Every recordset of the claim query has the same columns: the catalogue is bound once.
void ClaimReader::Use(platform::database::Recordset& claims) {
  if (context_.ClaimColumns.empty())
    context_.ClaimColumns = mX12Utils::BindFieldCatalogue(context_, claims);
  context_.ClaimRecordset = &claims;
}

std::vector<long long> ClaimReader::RowClaimIDs() {
  std::vector<long long> ids;
  platform::database::Recordset rows = connection_.OpenRecordset(
      "SELECT ClaimID FROM (" + std::string(kClaimRows) + ") ORDER BY ClaimID", {batch_id_});
  for (; !rows.IsEOF(); rows.MoveNext()) ids.push_back(std::stoll("0" + rows.Field(0)));
  return ids;
}

// The claim rows are read as the loop moves, so a large batch is never held whole.
long ClaimReader::Build(long count, const ClaimEnvelope& envelope) {
  if (!reading_) {
    claims_ = connection_.OpenRecordset(kClaimQuery, {batch_id_});
    reading_ = true;
  }
  Use(claims_);
  long built = 0;
  for (; built < count && !claims_.IsEOF(); ++built, ++position_, claims_.MoveNext())
    BuildTransaction(position_ + 1, envelope);
  return built;
}

void ClaimReader::BuildRows(const std::vector<long long>& ids, std::size_t first, std::size_t last,
                            const ClaimEnvelope& envelope) {
  if (!range_)
    range_ = std::make_unique<platform::database::Statement>(connection_.Prepare(
        std::string(kClaimRows) + " AND C.ClaimID BETWEEN ? AND ? ORDER BY C.ClaimID"));
  platform::database::Recordset claims = range_->Open({batch_id_, ids.at(first), ids.at(last)});
  Use(claims);
  std::size_t row = first;
  for (; row <= last && !claims.IsEOF(); ++row, claims.MoveNext())
    BuildTransaction(static_cast<long>(row) + 1, envelope);
  // A claim that joins twice, split between two ranges, would be built twice.
  if (row <= last || !claims.IsEOF())
    throw platform::AutomationError(platform::kInconsistentBatch, kSource, "");
  context_.ClaimRecordset = nullptr;
}

void ClaimReader::BuildTransaction(long number, const ClaimEnvelope& envelope) {
  InterchangeContext& context = context_;
  X12SegmentDocument& document = context.Document;
  InterchangeStatements& statements = statements_;
  context.CurrentClaimID = std::stoll("0" + Trim(context.ClaimRecordset->Field("ClaimID")));
  context.CurrentLineNo = 0;
  char transaction[32];
  std::snprintf(transaction, sizeof transaction, "%04ld", number);

  const VersionRules& rules = RulesOf(context);
  if (rules.GuideInTransactionHeader)
    AddST(document, {"837", transaction, std::string(rules.Guide)});
  else
    AddST(document, {"837", transaction});
  document.SetSegmentCount(0);

  const platform::database::Recordset& claim = *context.ClaimRecordset;
  const std::string payer_info_id = claim.Field("PayerID");
  const platform::database::Recordset& submitter =
      Lookup(statements, statements.Submitter, envelope.sender_identifier, false,
             "no Entities row (submitter) whose ETIN is the sender identifier '" +
                 envelope.sender_identifier + "'");
  const platform::database::Recordset& billing =
      Lookup(statements, statements.BillingProvider, payer_info_id, true,
             "no billing provider (MasterProviders and PayerInfo rows) for the claim's "
             "PayerID " +
                 payer_info_id);
  const std::string username = claim.Field("Username");
  const platform::database::Recordset& contact =
      Lookup(statements, statements.Contact, username, false,
             "no Users row (submitter contact) for the claim's Username '" + username + "'");
  const platform::database::Recordset& receiver =
      Lookup(statements, statements.ReceiverName, envelope.receiver_identifier, false,
             "no Entities row (receiver) whose ETIN is the receiver identifier '" +
                 envelope.receiver_identifier + "'");
  const platform::database::Recordset& payer =
      Lookup(statements, statements.Payer, payer_info_id, true,
             "no payer (Entities and PayerInfo rows) for the claim's PayerID " + payer_info_id);
  context.PayerName = payer.Field("LastName");
  context.PayerIdentifier = payer.Field("ETIN");
  context.BillingCLIANumber = billing.Field("CLIANumber");
  context.BillingMammographyCert = billing.Field("MammographyCert");
  context.RenderingLoopNeeded = IsRenderingLoopNeeded(context, billing);

  RequireName(context, submitter.Field("LastName"), "the submitter's name (Entities LastName)");
  RequireName(context, receiver.Field("LastName"), "the receiver's name (Entities LastName)");
  AddBHT(document, {"0019", "00", transaction, envelope.date, envelope.time, "CH"});
  if (!rules.GuideInTransactionHeader) AddREF(document, {"87", std::string(rules.Guide)});
  AddNM1(document, {"41", submitter.Field("EntityTypeID"), submitter.Field("LastName"),
                    submitter.Field("FirstName"), submitter.Field("MiddleName"), "", "", "46",
                    submitter.Field("ETIN")});
  X12Values per{"IC", contact.Field("Name")};
  for (auto& value : ContactNumbers(contact.Field("Phone"), contact.Field("Email")))
    per.push_back(std::move(value));
  AddPER(document, std::move(per));
  AddNM1(document, {"40", "2", receiver.Field("LastName"), "", "", "", "", "46",
                    envelope.receiver_identifier});

  WriteBillingProviderLevel(context, billing);
  BuildClaimLoops(context);

  document.ResetCurrentParent();
  AddSE(document, {document.SegmentCount() + 2, transaction});
}

}  // namespace halcyra::x12utils::m837Data
