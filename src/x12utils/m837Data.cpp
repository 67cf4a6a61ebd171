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
                                            const std::string& value, bool asKey,
                                            const std::string& what) {
  const platform::database::Recordset& row = statements.Lookup(statement, value, asKey);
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

  const std::string senderQualifier = Profile.SenderQualifier;
  const std::string senderIdentifier = Profile.SenderIdentifier;
  const std::string receiverQualifier = Profile.ReceiverQualifier;
  const std::string receiverIdentifier = Profile.ReceiverIdentifier;
  const std::string applicationSender = Profile.ApplicationSenderCode;
  ControlNumber = Profile.TakeControlNumber();
  const std::string controlNumber = ControlNumber;
  const std::string groupControlNumber =
      std::to_string(ToWholeNumber(controlNumber, "Interchange control number"));
  const platform::database::DateTime now =
      Profile.Now ? Profile.Now() : platform::database::LocalNow();
  const std::string date = std::to_string(now.year) + TwoDigits(now.month) + TwoDigits(now.day);
  const std::string shortDate = date.substr(2);
  const std::string time = TwoDigits(now.hour) + TwoDigits(now.minute);

  AddISA(document,
         {"00", std::string(10, ' '), "00", std::string(10, ' '), senderQualifier,
          FixedWidth15(senderIdentifier), receiverQualifier, FixedWidth15(receiverIdentifier),
          shortDate, time, "U", "00401", controlNumber, "1", "P", ":"});
  AddGS(document, {"HC", applicationSender, receiverIdentifier, date, time, groupControlNumber, "X",
                   kImplementationGuide});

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

  long transactionCount = 0;
  for (; !claims.IsEOF(); claims.MoveNext()) {
    Context.CurrentClaimID = std::stoll("0" + Trim(claims.Field("ClaimID")));
    Context.CurrentLineNo = 0;
    ++transactionCount;
    char transaction[32];
    std::snprintf(transaction, sizeof transaction, "%04ld", transactionCount);

    AddST(document, {"837", transaction});
    document.SetSegmentCount(0);

    const std::string payerInfoID = claims.Field("PayerID");
    const platform::database::Recordset& submitter =
        Lookup(statements, statements.Submitter, senderIdentifier, false,
               "no Entities row (submitter) whose ETIN is the sender identifier '" +
                   senderIdentifier + "'");
    const platform::database::Recordset& billing =
        Lookup(statements, statements.BillingProvider, payerInfoID, true,
               "no billing provider (MasterProviders and PayerInfo rows) for the claim's "
               "PayerID " +
                   payerInfoID);
    const std::string username = claims.Field("Username");
    const platform::database::Recordset& contact =
        Lookup(statements, statements.Contact, username, false,
               "no Users row (submitter contact) for the claim's Username '" + username + "'");
    const platform::database::Recordset& receiver =
        Lookup(statements, statements.ReceiverName, receiverIdentifier, false,
               "no Entities row (receiver) whose ETIN is the receiver identifier '" +
                   receiverIdentifier + "'");
    const platform::database::Recordset& payer =
        Lookup(statements, statements.Payer, payerInfoID, true,
               "no payer (Entities and PayerInfo rows) for the claim's PayerID " + payerInfoID);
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
           {"40", "2", receiver.Field("LastName"), "", "", "", "", "46", receiverIdentifier});

    WriteBillingProviderLevel(Context, billing);
    BuildClaimLoops(Context);

    document.ResetCurrentParent();
    AddSE(document, {document.SegmentCount() + 2, transaction});
  }

  AddGE(document, {transactionCount, groupControlNumber});
  AddIEA(document, {"1", controlNumber});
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
