#include "x12utils/m837Data.h"

#include <cstdio>
#include <memory>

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

}  // namespace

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

  // The claim rows are read as the loop moves, so a large batch is never held whole;
  // within the snapshot, counting the same query gives its number of rows.
  platform::database::Recordset claims = connection.OpenRecordset(kClaimQuery, {BatchID});
  platform::database::Recordset rows = connection.OpenRecordset(
      "SELECT COUNT(*) FROM (" + std::string(kClaimQuery) + ")", {BatchID});
  platform::database::Recordset count = connection.OpenRecordset(kClaimCountQuery, {BatchID});
  if (count.Field(0) != rows.Field(0))
    throw platform::AutomationError(platform::kInconsistentBatch, kSource, "");
  rows.Close();
  count.Close();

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
  }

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
