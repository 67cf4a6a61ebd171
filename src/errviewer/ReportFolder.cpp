#include "errviewer/ReportFolder.h"

#include "errviewer/ReportImageData.h"
#include "platform/FileIo.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramFolder.h"

namespace halcyra::errviewer {

std::string ErrorReportFolder() {
  return platform::ComponentFolder() + "/ErrorReport/";
}

void EnsureErrorReportFolder() {
  const std::string folder = ErrorReportFolder();
  // The stored reports name patients: the folder is the installation's only.
  platform::CreatePrivateFolders(folder);
  // Only missing images are written: an installation may have replaced a picture.
  for (const EmbeddedImage& image : EmbeddedReportImages()) {
    const std::string path = folder + std::string(image.name);
    if (!platform::FileExists(path)) platform::ReplaceFileAtomically(path, image.bytes);
  }
}

}  // namespace halcyra::errviewer
