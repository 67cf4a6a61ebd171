#include "BatchPreview.h"

#include "ExitCodes.h"
#include "Installation.h"
#include "platform/AutomationError.h"
#include "platform/database/Connection.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/ProfileSettings.h"
#include "x12utils/UnjoinedClaims.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::x12utils;

const X12SegmentDocument& PreviewBatch(m837Data::InterchangeContext& context,
                                       const std::string& connection_string, long batch,
                                       const std::string& user) {
  {
    database::Connection connection(connection_string);
    if (connection.OpenRecordset("SELECT BatchID FROM ClaimBatches WHERE BatchID = ?", {batch})
            .IsEOF())
      throw UserError("there is no batch " + std::to_string(batch) +
                      ": `halcyralink batches` lists them");
  }
  EnsureSettingsFile();
  m837Data::InterchangeProfile settings;
  settings.ConnectionString = connection_string;
  settings.SenderQualifier = DefaultIdentifierType();
  settings.SenderIdentifier = DefaultIdentifier();
  settings.ReceiverQualifier = CHIdentifierQual();
  settings.ReceiverIdentifier = CHIdentifier();
  settings.ApplicationSenderCode = DefaultApplicationID();
  settings.TakeControlNumber = [] { return InterchageControlNoIndex(false); };
  settings.Now = [] { return database::LocalNow(); };
  settings.Version = m837Data::VersionFromSettings();

  SetProcessAppName("halcyralink");
  SetProcessAppVersion(HALCYRALINK_VERSION);
  mX12Utils::LoadFieldCatalogue();
  // The context may have been made before the catalogue was loaded.
  context.Catalogue = mX12Utils::LoadedFieldCatalogue();
  mCreateFileFunctions::CreateX12Document(context.Document, user);
  std::string control_number;
  try {
    const X12SegmentDocument& built =
        m837Data::BuildInterchange(context, settings, batch, control_number);
    ReleaseSettingsFile();
    return built;
  } catch (const AutomationError& error) {
    ReleaseSettingsFile();
    if (error.number() != kInconsistentBatch) throw;
    database::Connection connection(connection_string);
    std::string detail = m837Data::DescribeUnjoinedClaims(connection, batch);
    if (detail.empty()) detail = m837Data::RefusedClaim(error);
    throw UserError("Inconsistent batch " + std::to_string(batch) + ": " + detail);
  }
}

}  // namespace halcyralink
