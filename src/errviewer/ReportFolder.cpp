#include "errviewer/ReportFolder.h"

#include <filesystem>

#include "errviewer/ReportImageData.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

namespace halcyra::errviewer {

std::string ErrorReportFolder() {
  return platform::ComponentFolder() + "/ErrorReport/";
}

void EnsureErrorReportFolder() {
  const std::string folder = ErrorReportFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) platform::RaiseFileError(error.value(), "EnsureErrorReportFolder", folder);
  // Only missing images are written: an installation may have replaced a picture.
  for (const EmbeddedImage& image : EmbeddedReportImages()) {
    const std::string path = folder + std::string(image.name);
    if (!platform::FileExists(path)) platform::ReplaceFileAtomically(path, image.bytes);
  }
}

}  // namespace halcyra::errviewer
