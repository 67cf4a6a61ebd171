#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/database/JetDate.h"
#include "x12utils/X12SegmentDocument.h"

// Builds one 837 Professional interchange from a claim batch into the process-wide
// segment document.
namespace halcyra::m837Data {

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
  std::function<db::DateTime()> Now;
};

// The profile of the process-wide settings: ConnectionString, DefaultIdentifierType,
// DefaultIdentifier, CHIdentifierQual, CHIdentifier and DefaultApplicationID, the
// control number from InterchageControlNoIndex (advancing the counter) and the local
// clock. The settings-file object must exist (profile::EnsureSettingsFile).
InterchangeProfile ProfileFromSettings();

// BuildInterchange with the profile of the process-wide settings.
const X12SegmentDocument& BuildInterchange(long BatchID, std::string& ControlNumber);

// Builds the interchange of BatchID into the document that CreateX12Document
// started, finishes the document and returns it. A batch that does not exist or is
// not in status S raises an error before the control number is taken; after that,
// ControlNumber receives it as soon as it is taken, so a batch that fails later has
// still used it up. A batch whose claims in status S do not all join raises error
// number 1.
const X12SegmentDocument& BuildInterchange(const InterchangeProfile& Profile, long BatchID,
                                           std::string& ControlNumber);

// Everything of the current claim below the billing provider's level.
void BuildClaimLoops();

// The error number of a batch whose claims do not all join.
inline constexpr int kInconsistentBatch = 1;
// The error number of a batch that is not in status S (generated already, or in
// another state): raised before a control number is taken, and when queueing finds
// the batch taken meanwhile. A batch that does not exist raises 3021 (no current
// record).
inline constexpr std::int32_t kBatchNotReady = static_cast<std::int32_t>(0x80040020u);

}  // namespace halcyra::m837Data
