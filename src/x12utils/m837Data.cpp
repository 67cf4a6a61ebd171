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
#include "x12utils/X12BuilderState.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::m837Data {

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
const db::Recordset& Lookup(InterchangeStatements& statements, db::Statement& statement,
                            const std::string& value, bool asKey, const std::string& what) {
  const db::Recordset& row = statements.Lookup(statement, value, asKey);
  if (row.IsEOF()) RaisePlatformError(platform_error::kNoCurrentRecord, kSource, what);
  return row;
}

// Clears the state that points into this call's recordsets and statements, however
// the call ends.
struct StateScope {
  X12BuilderState& state;
  ~StateScope() {
    state.ClaimRecordset = nullptr;
    state.ClaimColumns.clear();
    state.LineColumns.clear();
    state.Statements = nullptr;
    state.LineRecordset = db::Recordset();
    state.CurrentLineNo = 0;
  }
};

// Only a batch that exists and is ready is generated, and that is known before a
// control number is taken for it.
void CheckBatchIsReady(db::Connection& connection, long BatchID) {
  db::Recordset batch = connection.OpenRecordset(
      "SELECT Status, IIf(Status = 'S', 1, 0) AS Ready FROM ClaimBatches WHERE BatchID = ?",
      {BatchID});
  if (batch.IsEOF())
    throw AutomationError(platform_error::kNoCurrentRecord, kSource,
                          "There is no claim batch with BatchID " + std::to_string(BatchID));
  if (batch.Field("Ready") != "1")
    throw AutomationError(kBatchNotReady, kSource,
                          "The claim batch with BatchID " + std::to_string(BatchID) +
                              " is not ready to be generated: its status is '" +
                              batch.Field("Status") + "', not 'S'");
}

}  // namespace

X12BuilderState& BuilderState() {
  static X12BuilderState state;
  return state;
}

const X12SegmentDocument& BuildInterchange(const InterchangeProfile& Profile, long BatchID,
                                           std::string& ControlNumber) {
  db::Connection connection(Profile.ConnectionString);
  // Every query of an interchange reads one snapshot of the database: the claims
  // counted are the claims built, and the file is locked once rather than once per
  // statement.
  db::ReadSnapshot snapshot(connection);
  CheckBatchIsReady(connection, BatchID);

  const std::string senderQualifier = Profile.SenderQualifier;
  const std::string senderIdentifier = Profile.SenderIdentifier;
  const std::string receiverQualifier = Profile.ReceiverQualifier;
  const std::string receiverIdentifier = Profile.ReceiverIdentifier;
  const std::string applicationSender = Profile.ApplicationSenderCode;
  ControlNumber = Profile.TakeControlNumber();
  const std::string controlNumber = ControlNumber;
  const std::string groupControlNumber =
      std::to_string(x12::ToWholeNumber(controlNumber, "Interchange control number"));
  const db::DateTime now = Profile.Now ? Profile.Now() : db::LocalNow();
  const std::string date = std::to_string(now.year) + TwoDigits(now.month) + TwoDigits(now.day);
  const std::string shortDate = date.substr(2);
  const std::string time = TwoDigits(now.hour) + TwoDigits(now.minute);

  AddISA({"00", std::string(10, ' '), "00", std::string(10, ' '), senderQualifier,
          FixedWidth15(senderIdentifier), receiverQualifier, FixedWidth15(receiverIdentifier),
          shortDate, time, "U", "00401", controlNumber, "1", "P", ":"});
  AddGS({"HC", applicationSender, receiverIdentifier, date, time, groupControlNumber, "X",
         kImplementationGuide});

  // The claim rows are read as the loop moves, so a large batch is never held whole;
  // within the snapshot, counting the same query gives its number of rows.
  db::Recordset claims = connection.OpenRecordset(kClaimQuery, {BatchID});
  db::Recordset rows = connection.OpenRecordset(
      "SELECT COUNT(*) FROM (" + std::string(kClaimQuery) + ")", {BatchID});
  db::Recordset count = connection.OpenRecordset(kClaimCountQuery, {BatchID});
  if (count.Field(0) != rows.Field(0)) throw AutomationError(kInconsistentBatch, kSource, "");
  rows.Close();
  count.Close();

  InterchangeStatements statements(connection);
  X12BuilderState& state = BuilderState();
  StateScope scope{state};
  state.ClaimRecordset = &claims;
  state.ClaimColumns = mX12Utils::BindFieldCatalogue(claims);
  state.LineColumns.clear();
  state.Statements = &statements;

  long transactionCount = 0;
  for (; !claims.IsEOF(); claims.MoveNext()) {
    state.CurrentClaimID = std::stoll("0" + x12::Trim(claims.Field("ClaimID")));
    state.CurrentLineNo = 0;
    ++transactionCount;
    char transaction[32];
    std::snprintf(transaction, sizeof transaction, "%04ld", transactionCount);

    AddST({"837", transaction});
    SetSegmentCount(0);

    const std::string payerInfoID = claims.Field("PayerID");
    const db::Recordset& submitter =
        Lookup(statements, statements.Submitter, senderIdentifier, false,
               "no Entities row (submitter) whose ETIN is the sender identifier '" +
                   senderIdentifier + "'");
    const db::Recordset& billing =
        Lookup(statements, statements.BillingProvider, payerInfoID, true,
               "no billing provider (MasterProviders and PayerInfo rows) for the claim's "
               "PayerID " +
                   payerInfoID);
    const std::string username = claims.Field("Username");
    const db::Recordset& contact =
        Lookup(statements, statements.Contact, username, false,
               "no Users row (submitter contact) for the claim's Username '" + username + "'");
    const db::Recordset& receiver =
        Lookup(statements, statements.ReceiverName, receiverIdentifier, false,
               "no Entities row (receiver) whose ETIN is the receiver identifier '" +
                   receiverIdentifier + "'");
    const db::Recordset& payer =
        Lookup(statements, statements.Payer, payerInfoID, true,
               "no payer (Entities and PayerInfo rows) for the claim's PayerID " + payerInfoID);
    state.PayerName = payer.Field("LastName");
    state.PayerIdentifier = payer.Field("ETIN");
    state.BillingCLIANumber = billing.Field("CLIANumber");
    state.BillingMammographyCert = billing.Field("MammographyCert");
    state.RenderingLoopNeeded = IsRenderingLoopNeeded(billing);

    AddBHT({"0019", "00", transaction, date, time, "CH"});
    AddREF({"87", kImplementationGuide});
    AddNM1({"41", submitter.Field("EntityTypeID"), submitter.Field("LastName"),
            submitter.Field("FirstName"), submitter.Field("MiddleName"), "", "", "46",
            submitter.Field("ETIN")});
    X12Values per{"IC", contact.Field("Name")};
    for (auto& value : ContactNumbers(contact.Field("Phone"), contact.Field("Email")))
      per.push_back(std::move(value));
    AddPER(std::move(per));
    AddNM1({"40", "2", receiver.Field("LastName"), "", "", "", "", "46", receiverIdentifier});

    WriteBillingProviderLevel(billing, state.RenderingLoopNeeded);
    BuildClaimLoops();

    ResetCurrentParent();
    AddSE({SegmentCount() + 2, transaction});
  }

  AddGE({transactionCount, groupControlNumber});
  AddIEA({"1", controlNumber});
  claims.Close();
  snapshot.End();
  connection.Close();

  Document().Finish();
  return Document();
}

InterchangeProfile ProfileFromSettings() {
  InterchangeProfile result;
  result.ConnectionString = profile::ConnectionString();
  result.SenderQualifier = profile::DefaultIdentifierType();
  result.SenderIdentifier = profile::DefaultIdentifier();
  result.ReceiverQualifier = profile::CHIdentifierQual();
  result.ReceiverIdentifier = profile::CHIdentifier();
  result.ApplicationSenderCode = profile::DefaultApplicationID();
  result.TakeControlNumber = [] { return profile::InterchageControlNoIndex(true); };
  result.Now = [] { return db::LocalNow(); };
  return result;
}

const X12SegmentDocument& BuildInterchange(long BatchID, std::string& ControlNumber) {
  return BuildInterchange(ProfileFromSettings(), BatchID, ControlNumber);
}

void BuildClaimLoops() {
  BuildSubscriberPatientAndClaimLoops();
  BuildClaimProviderLoops();
  BuildServiceLines();
}

}  // namespace halcyra::m837Data
