#pragma once

#include <string>

namespace halcyra::errviewer {

// The error report folder: the installation folder followed by "ErrorReport/". It
// holds the index NotifFiles.xml, the stored reports, the report page and the images
// the pages refer to. Free functions; safe from any thread.

// Full path with a trailing "/".
std::string ErrorReportFolder();

// Creates the folder (and any missing parents) private to the installation and writes
// every report image that is missing from it. File errors raise the platform's file errors.
void EnsureErrorReportFolder();

}  // namespace halcyra::errviewer
