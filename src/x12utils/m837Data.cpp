#include "x12utils/m837Data.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/AutomationError.h"
#include "platform/database/Connection.h"
#include "platform/database/ReadSnapshot.h"
#include "x12utils/BillingProviderLoops.h"
#include "x12utils/ClaimLoops.h"
#include "x12utils/ClaimProviderLoops.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/ProfileSettings.h"
#include "x12utils/ServiceLineLoops.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

using namespace mCreateFileFunctions;

namespace {

constexpr const char* kSource = "BuildInterchange";
constexpr const char* kImplementationGuide = "004010X098A1";

// ISA06 and ISA08 are fixed-width: padded with spaces or cut to 15.
std::string FixedWidth15(const std::string& text) {
  std::string padded = text.substr(0, 15);
  padded.resize(15, ' ');
  return padded;
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

// The first row of a lookup, or the missing-record error naming the lookup.
const platform::database::Recordset& Lookup(InterchangeStatements& statements,
                                            platform::database::Statement& statement,
                                            const std::string& value, bool as_key,
                                            const std::string& what) {
  const platform::database::Recordset& row = statements.Lookup(statement, value, as_key);
  if (row.IsEOF()) platform::RaisePlatformError(platform::kNoCurrentRecord, kSource, what);
  return row;
}

// Clears the context's pointers into this call's recordsets and statements, however
// the call ends.
struct ContextScope {
  InterchangeContext& context;
  ~ContextScope() {
    context.ClaimRecordset = nullptr;
    context.ClaimColumns.clear();
    context.LineColumns.clear();
    context.Statements = nullptr;
    context.LineRecordset = platform::database::Recordset();
    context.CurrentLineNo = 0;
  }
};

// Only a batch that exists and is ready is generated, and that is known before a
// control number is taken for it.
void CheckBatchIsReady(platform::database::Connection& connection, long BatchID) {
  platform::database::Recordset batch = connection.OpenRecordset(
      "SELECT Status, IIf(Status = 'S', 1, 0) AS Ready FROM ClaimBatches WHERE BatchID = ?",
      {BatchID});
  if (batch.IsEOF())
    throw platform::AutomationError(
        platform::kNoCurrentRecord, kSource,
        "There is no claim batch with BatchID " + std::to_string(BatchID));
  if (batch.Field("Ready") != "1")
    throw platform::AutomationError(platform::kBatchNotReady, kSource,
                                    "The claim batch with BatchID " + std::to_string(BatchID) +
                                        " is not ready to be generated: its status is '" +
                                        batch.Field("Status") + "', not 'S'");
}

// What the XML text of a claim and of a service line take, reckoned high: a quarter
// more than a large batch of generated claims takes on average (every loop shape,
// other payers, up to eight diagnoses and six lines), so a batch refused here would
// have been too large or nearly; one whose claims are larger still fails before it is
// queued. The envelope's share is fixed.
constexpr std::size_t kClaimBytes = 3000;
constexpr std::size_t kLineBytes = 700;
constexpr std::size_t kEnvelopeBytes = 2048;

long CountOf(platform::database::Connection& connection, std::string_view sql, long BatchID) {
  platform::database::Recordset count = connection.OpenRecordset(sql, {BatchID});
  return std::stol("0" + count.Field(0));
}

// A batch whose text would not fit one outbox row fails now, not after minutes of
// building (and gigabytes of memory).
void CheckBatchFits(platform::database::Connection& connection, std::size_t largest_body,
                    long BatchID, long claims) {
  const long lines = CountOf(connection,
                             "SELECT COUNT(*) FROM ClaimsDetails D, Claims C WHERE "
                             "D.ClaimID = C.ClaimID AND C.Status = 'S' AND C.BatchID = ?",
                             BatchID);
  const std::size_t largest = largest_body > 0 ? largest_body : connection.LargestValue();
  const std::size_t estimate = kEnvelopeBytes + static_cast<std::size_t>(claims) * kClaimBytes +
                               static_cast<std::size_t>(lines) * kLineBytes;
  if (estimate > largest) RaiseBatchTooLarge(BatchID, claims, estimate, largest);
}

}  // namespace

void RaiseBatchTooLarge(long BatchID, long Claims, std::size_t Bytes, std::size_t LargestBody) {
  const std::size_t per_claim =
      Claims > 0 ? std::max<std::size_t>(1, (Bytes - std::min(Bytes, kEnvelopeBytes)) /
                                                static_cast<std::size_t>(Claims))
                 : Bytes;
  const std::size_t most =
      (LargestBody - std::min(LargestBody, kEnvelopeBytes)) / std::max<std::size_t>(per_claim, 1);
  throw platform::AutomationError(
      platform::kBatchTooLarge, kSource,
      "The claim batch with BatchID " + std::to_string(BatchID) + " is too large: its " +
          std::to_string(Claims) + " claims would make an interchange of about " +
          std::to_string(Bytes) + " bytes, and one outbox row holds at most " +
          std::to_string(LargestBody) + "; a batch can hold at most " + std::to_string(most) +
          " claims like these, so split it into smaller batches");
}

const X12SegmentDocument& BuildInterchange(InterchangeContext& Context,
                                           const InterchangeProfile& Profile, long BatchID,
                                           std::string& ControlNumber) {
  X12SegmentDocument& document = Context.Document;
  platform::database::Connection connection(Profile.ConnectionString);
  // Every query of an interchange reads one snapshot of the database: the claims
  // counted are the claims built, and the file is locked once rather than once per
  // statement.
  platform::database::ReadSnapshot snapshot(connection);
  CheckBatchIsReady(connection, BatchID);
  const long claim_count = CountOf(connection, kClaimCountQuery, BatchID);
  CheckBatchFits(connection, Profile.LargestBody, BatchID, claim_count);

  const std::string sender_qualifier = Profile.SenderQualifier;
  const std::string sender_identifier = Profile.SenderIdentifier;
  const std::string receiver_qualifier = Profile.ReceiverQualifier;
  const std::string receiver_identifier = Profile.ReceiverIdentifier;
  const std::string application_sender = Profile.ApplicationSenderCode;
  ControlNumber = Profile.TakeControlNumber();
  const std::string control_number = ControlNumber;
  const std::string group_control_number =
      std::to_string(ToWholeNumber(control_number, "Interchange control number"));
  const platform::database::DateTime now =
      Profile.Now ? Profile.Now() : platform::database::LocalNow();
  const std::string date = std::to_string(now.year) + TwoDigits(now.month) + TwoDigits(now.day);
  const std::string short_date = date.substr(2);
  const std::string time = TwoDigits(now.hour) + TwoDigits(now.minute);

  AddISA(document,
         {"00", std::string(10, ' '), "00", std::string(10, ' '), sender_qualifier,
          FixedWidth15(sender_identifier), receiver_qualifier, FixedWidth15(receiver_identifier),
          short_date, time, "U", "00401", control_number, "1", "P", ":"});
  AddGS(document, {"HC", application_sender, receiver_identifier, date, time, group_control_number,
                   "X", kImplementationGuide});

  // The claim rows are read as the loop moves, so a large batch is never held whole.
  // Within the snapshot, a claim ready to generate that does not join is simply not
  // among them: the rows are counted as they are built and checked at the end, rather
  // than running the whole join twice.
  platform::database::Recordset claims = connection.OpenRecordset(kClaimQuery, {BatchID});

  InterchangeStatements statements(connection);
  ContextScope scope{Context};
  Context.ClaimRecordset = &claims;
  Context.ClaimColumns = mX12Utils::BindFieldCatalogue(Context, claims);
  Context.LineColumns.clear();
  Context.Statements = &statements;

  long transaction_count = 0;
  for (; !claims.IsEOF(); claims.MoveNext()) {
    Context.CurrentClaimID = std::stoll("0" + Trim(claims.Field("ClaimID")));
    Context.CurrentLineNo = 0;
    ++transaction_count;
    char transaction[32];
    std::snprintf(transaction, sizeof transaction, "%04ld", transaction_count);

    AddST(document, {"837", transaction});
    document.SetSegmentCount(0);

    const std::string payer_info_id = claims.Field("PayerID");
    const platform::database::Recordset& submitter =
        Lookup(statements, statements.Submitter, sender_identifier, false,
               "no Entities row (submitter) whose ETIN is the sender identifier '" +
                   sender_identifier + "'");
    const platform::database::Recordset& billing =
        Lookup(statements, statements.BillingProvider, payer_info_id, true,
               "no billing provider (MasterProviders and PayerInfo rows) for the claim's "
               "PayerID " +
                   payer_info_id);
    const std::string username = claims.Field("Username");
    const platform::database::Recordset& contact =
        Lookup(statements, statements.Contact, username, false,
               "no Users row (submitter contact) for the claim's Username '" + username + "'");
    const platform::database::Recordset& receiver =
        Lookup(statements, statements.ReceiverName, receiver_identifier, false,
               "no Entities row (receiver) whose ETIN is the receiver identifier '" +
                   receiver_identifier + "'");
    const platform::database::Recordset& payer =
        Lookup(statements, statements.Payer, payer_info_id, true,
               "no payer (Entities and PayerInfo rows) for the claim's PayerID " + payer_info_id);
    Context.PayerName = payer.Field("LastName");
    Context.PayerIdentifier = payer.Field("ETIN");
    Context.BillingCLIANumber = billing.Field("CLIANumber");
    Context.BillingMammographyCert = billing.Field("MammographyCert");
    Context.RenderingLoopNeeded = IsRenderingLoopNeeded(Context, billing);

    AddBHT(document, {"0019", "00", transaction, date, time, "CH"});
    AddREF(document, {"87", kImplementationGuide});
    AddNM1(document, {"41", submitter.Field("EntityTypeID"), submitter.Field("LastName"),
                      submitter.Field("FirstName"), submitter.Field("MiddleName"), "", "", "46",
                      submitter.Field("ETIN")});
    X12Values per{"IC", contact.Field("Name")};
    for (auto& value : ContactNumbers(contact.Field("Phone"), contact.Field("Email")))
      per.push_back(std::move(value));
    AddPER(document, std::move(per));
    AddNM1(document,
           {"40", "2", receiver.Field("LastName"), "", "", "", "", "46", receiver_identifier});

    WriteBillingProviderLevel(Context, billing);
    BuildClaimLoops(Context);

    document.ResetCurrentParent();
    AddSE(document, {document.SegmentCount() + 2, transaction});
    // The first claims tell how large the whole batch will be, with room to spare.
    constexpr long kSampleClaims = 16;
    if (transaction_count == kSampleClaims && claim_count > 2 * kSampleClaims)
      document.ReserveFor(1.5 * static_cast<double>(claim_count) / kSampleClaims);
  }

  if (transaction_count != claim_count)
    throw platform::AutomationError(platform::kInconsistentBatch, kSource, "");

  AddGE(document, {transaction_count, group_control_number});
  AddIEA(document, {"1", control_number});
  claims.Close();
  snapshot.End();
  connection.Close();

  document.Finish();
  return document;
}

InterchangeProfile ProfileFromSettings() {
  // One consistent reading, even while another thread releases or changes the file.
  const auto settings = SettingsFile();
  InterchangeProfile result;
  result.ConnectionString = ConnectionString();
  result.SenderQualifier = DefaultIdentifierType();
  result.SenderIdentifier = DefaultIdentifier();
  result.ReceiverQualifier = CHIdentifierQual();
  result.ReceiverIdentifier = CHIdentifier();
  result.ApplicationSenderCode = DefaultApplicationID();
  result.TakeControlNumber = [] { return InterchageControlNoIndex(true); };
  result.Now = [] { return platform::database::LocalNow(); };
  return result;
}

const X12SegmentDocument& BuildInterchange(InterchangeContext& Context, long BatchID,
                                           std::string& ControlNumber) {
  return BuildInterchange(Context, ProfileFromSettings(), BatchID, ControlNumber);
}

void BuildClaimLoops(InterchangeContext& Context) {
  BuildSubscriberPatientAndClaimLoops(Context);
  BuildClaimProviderLoops(Context);
  BuildServiceLines(Context);
}

}  // namespace halcyra::x12utils::m837Data
