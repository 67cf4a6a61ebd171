#include "x12utils/m837Data.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/AutomationError.h"
#include "platform/database/Connection.h"
#include "x12utils/ClaimChunks.h"
#include "x12utils/ClaimLoops.h"
#include "x12utils/ClaimProviderLoops.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/ProfileSettings.h"
#include "x12utils/ServiceLineLoops.h"
#include "x12utils/SnapshotConnections.h"
#include "x12utils/VersionRules.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

using namespace mCreateFileFunctions;

namespace {

constexpr const char* kSource = "BuildInterchange";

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

// The context follows the profile's guide while one interchange is built, and reads
// through its own catalogue again afterwards.
class GuideOfContext {
 public:
  GuideOfContext(InterchangeContext& context, X12Version version)
      : context_(context), catalogue_(context.Catalogue), version_(context.Version) {
    context.Version = version;
    context.Catalogue = mX12Utils::CatalogueForVersion(catalogue_, version);
  }
  ~GuideOfContext() {
    context_.Catalogue = catalogue_;
    context_.Version = version_;
  }
  GuideOfContext(const GuideOfContext&) = delete;
  GuideOfContext& operator=(const GuideOfContext&) = delete;

 private:
  InterchangeContext& context_;
  std::shared_ptr<const mX12Utils::FieldCatalogue> catalogue_;
  X12Version version_;
};

int BuildingThreads(const InterchangeProfile& profile) {
  constexpr int kMostThreads = 4;
  if (profile.Threads > 0) return profile.Threads;
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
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
  const GuideOfContext guide(Context, Profile.Version);
  const VersionRules& rules = RulesOf(Profile.Version);
  // Every query of an interchange reads one snapshot of the database, on every thread
  // that builds claims: the claims counted are the claims built, and the file is
  // locked once rather than once per statement.
  SnapshotConnections connections(Profile.ConnectionString, BuildingThreads(Profile));
  platform::database::Connection& connection = connections[0];
  CheckBatchIsReady(connection, BatchID);
  const long claim_count = CountOf(connection, kClaimCountQuery, BatchID);
  CheckBatchFits(connection, Profile.LargestBody, BatchID, claim_count);

  ClaimEnvelope envelope;
  envelope.sender_identifier = Profile.SenderIdentifier;
  envelope.receiver_identifier = Profile.ReceiverIdentifier;
  ControlNumber = Profile.TakeControlNumber();
  const std::string control_number = ControlNumber;
  const std::string group_control_number =
      std::to_string(ToWholeNumber(control_number, "Interchange control number"));
  const platform::database::DateTime now =
      Profile.Now ? Profile.Now() : platform::database::LocalNow();
  envelope.date = std::to_string(now.year) + TwoDigits(now.month) + TwoDigits(now.day);
  envelope.time = TwoDigits(now.hour) + TwoDigits(now.minute);

  AddISA(document, {"00", std::string(10, ' '), "00", std::string(10, ' '), Profile.SenderQualifier,
                    FixedWidth15(Profile.SenderIdentifier), Profile.ReceiverQualifier,
                    FixedWidth15(Profile.ReceiverIdentifier), envelope.date.substr(2),
                    envelope.time, std::string(rules.ISA11), std::string(rules.InterchangeVersion),
                    control_number, "1", "P", ":"});
  AddGS(document, {"HC", Profile.ApplicationSenderCode, Profile.ReceiverIdentifier, envelope.date,
                   envelope.time, group_control_number, "X", std::string(rules.Guide)});

  // Within the snapshot, a claim ready to generate that does not join is simply not
  // among the claim rows: they are counted as they are built and checked at the end,
  // rather than running the whole join twice.
  const long transaction_count = BuildClaims(Context, connections, BatchID, claim_count, envelope);
  if (transaction_count != claim_count)
    throw platform::AutomationError(platform::kInconsistentBatch, kSource, "");

  AddGE(document, {transaction_count, group_control_number});
  AddIEA(document, {"1", control_number});
  connections.End();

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
  result.Version = VersionFromSettings();
  result.TakeControlNumber = [] { return InterchageControlNoIndex(true); };
  result.Now = [] { return platform::database::LocalNow(); };
  return result;
}

X12Version VersionFromSettings() {
  return X12VersionSetting() == "5010" ? X12Version::k5010 : X12Version::k4010;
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
