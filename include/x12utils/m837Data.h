#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/database/JetDate.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/X12SegmentDocument.h"
#include "x12utils/X12Version.h"

// Builds one 837 Professional interchange from a claim batch into the segment
// document of an interchange context.
namespace halcyra::x12utils::m837Data {

// What an interchange takes from the profile settings, and where its control
// number and its date and time come from.
struct InterchangeProfile {
  std::string ConnectionString;
  std::string SenderQualifier;        // DefaultIdentifierType
  std::string SenderIdentifier;       // DefaultIdentifier
  std::string ReceiverQualifier;      // CHIdentifierQual
  std::string ReceiverIdentifier;     // CHIdentifier
  std::string ApplicationSenderCode;  // DefaultApplicationID
  // Takes the next interchange control number and advances the counter.
  std::function<std::string()> TakeControlNumber;
  // One reading for the whole interchange.
  std::function<platform::database::DateTime()> Now;
  // The largest XML text one outbox row holds (the queueing connection's
  // LargestValue); 0 for the limit of the builder's own connection.
  std::size_t LargestBody = 0;
  // Threads that build claims, the caller's among them; 0 for as many as the machine
  // has cores, up to four. A batch is built alike on any number.
  int Threads = 0;
  X12Version Version = X12Version::k4010;
};

// Raises kBatchTooLarge for a batch of `Claims` claims whose interchange takes (or
// would take) `Bytes` bytes, more than `LargestBody`: one line saying how many claims
// a batch of claims like these can hold.
[[noreturn]] void RaiseBatchTooLarge(long BatchID, long Claims, std::size_t Bytes,
                                     std::size_t LargestBody);

// The profile of the process-wide settings: ConnectionString, DefaultIdentifierType,
// DefaultIdentifier, CHIdentifierQual, CHIdentifier, DefaultApplicationID and X12Version, the
// control number from InterchageControlNoIndex (advancing the counter) and the local
// clock. The settings-file object must exist (EnsureSettingsFile).
InterchangeProfile ProfileFromSettings();

// The guide the process-wide settings name (X12Version); raises as X12VersionSetting
// does for a value it does not know.
X12Version VersionFromSettings();

// BuildInterchange with the profile of the process-wide settings.
const X12SegmentDocument& BuildInterchange(InterchangeContext& Context, long BatchID,
                                           std::string& ControlNumber);

// Builds the interchange of BatchID into the context's document, which
// CreateX12Document started, finishes the document and returns it (it stays the
// context's). A batch that does not exist (kNoCurrentRecord) or is not in status S
// (kBatchNotReady) raises an error before the control number is taken; after that,
// ControlNumber receives it as soon as it is taken, so a batch that fails later has
// still used it up. A batch whose claims in status S do not all join raises
// kInconsistentBatch. A batch whose XML text would be larger than Profile.LargestBody
// (reckoned from its claims and lines with room to spare) raises kBatchTooLarge before
// the control number is taken. Profile.TakeControlNumber and Profile.Now are called on
// the caller's thread.
const X12SegmentDocument& BuildInterchange(InterchangeContext& Context,
                                           const InterchangeProfile& Profile, long BatchID,
                                           std::string& ControlNumber);

// Everything of the context's current claim below the billing provider's level.
void BuildClaimLoops(InterchangeContext& Context);

}  // namespace halcyra::x12utils::m837Data
