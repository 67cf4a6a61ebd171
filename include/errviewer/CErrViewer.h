#pragma once

#include <pugixml.hpp>

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::connector::envelope {
class QvlEnvelope;
}  // namespace halcyra::connector::envelope

namespace halcyra::errviewer {

// The error viewer's public class: keeps the clearinghouse's error reports in the
// error report folder (errviewer/ReportFolder.h), lists them in NotifFiles.xml newest
// first, writes the user's copy of a report as tab-separated text or HTML, and shows
// the reports in the report windows (errviewer/ReportWindows.h, loaded on first use).
//
// The envelope stays the caller's; nothing of it is kept. One object serves one
// thread; several objects and several processes may store reports at the same time
// (the index is read, changed and written under a lock on the folder, and every file
// is replaced atomically, so a crash leaves the index and earlier reports readable).
class CErrViewer : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QvlClteErrViewer.CErrViewer";

  // Stores the envelope's report (its FileReport, else an ErrorFile of its errors)
  // under a new token, puts it first in the index and, when RepFile is not empty,
  // writes the tab-separated error file to that path. Errors are raised with
  // ", Line: " and the failing step appended to their description.
  void SaveErrorFile(const connector::envelope::QvlEnvelope& oEnvelope, const std::string& RepFile);

  // Stores the report and writes the user's copy to FilePath + FileName (FilePath
  // ends with its separator): ErrRepFormat 0 the tab-separated error file, 1 an HTML
  // page without head; any other value does nothing at all.
  void CreateNotifFile(const connector::envelope::QvlEnvelope& oEnvelope,
                       const std::string& FilePath, const std::string& FileName, long ErrRepFormat);

  // Shows the list window of the stored reports, modally; returns when it is closed.
  void ViewErrors();

  // Writes the report page ErrRep.htm for pErrors (a FileReport element, a document
  // holding a report, or a flat error list) and returns its full path; with
  // ShowInWindow, first shows the page in the report window, modally. Errors are
  // raised with ", line: " and the failing step appended to their description; an
  // empty node raises kObjectNotSet.
  std::string ViewErrorFile(const pugi::xml_node& pErrors, bool ShowInWindow);
};

}  // namespace halcyra::errviewer
