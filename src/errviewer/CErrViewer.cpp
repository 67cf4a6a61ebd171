#include "errviewer/CErrViewer.h"

#include "connector/envelope/QvlEnvelope.h"
#include "errviewer/ErrorTextFile.h"
#include "errviewer/HtmlText.h"
#include "errviewer/IndexLock.h"
#include "errviewer/NotifIndex.h"
#include "errviewer/ReportAttributes.h"
#include "errviewer/ReportFolder.h"
#include "errviewer/ReportPage.h"
#include "errviewer/ReportWindows.h"
#include "errviewer/ReportXmlFile.h"
#include "errviewer/mReportHtml.h"
#include "platform/LocalTime.h"
#include "platform/OsServices.h"
#include "platform/PrivateFiles.h"

namespace halcyra::errviewer {
namespace {

// Steps of SaveErrorFile, reported with its errors.
enum SaveStep {
  kFolderStep = 1,
  kIndexStep,
  kReportStep,
  kTextFileStep,
  kStoreStep,
  kNotifStep,
};

// Steps of ViewErrorFile, reported with its errors.
enum ViewStep {
  kRenderStep = 1,
  kPageStep,
  kWindowStep,
};

std::shared_ptr<ReportWindows> Windows() {
  return platform::CreateObjectAs<ReportWindows>(ReportWindows::kProgId);
}

pugi::xml_node FirstElement(const pugi::xml_node& node) {
  return node.find_child(
      [](const pugi::xml_node& child) { return child.type() == pugi::node_element; });
}

}  // namespace

void CErrViewer::SaveErrorFile(const connector::envelope::QvlEnvelope& oEnvelope,
                               const std::string& RepFile) {
  int step = kFolderStep;
  try {
    EnsureErrorReportFolder();
    const std::string folder = ErrorReportFolder();

    step = kIndexStep;
    IndexLock lock(folder);
    NotifIndex index(folder);

    step = kReportStep;
    pugi::xml_document report;
    NotifEntry entry;
    if (const pugi::xml_node file_report = oEnvelope.ReportData().child("FileReport")) {
      const pugi::xml_node info = RequiredChild(report.append_copy(file_report), "FileInfo");
      entry.RefFileName = RequiredAttribute(info, "OrigFileName");
      entry.RefFileDate = RequiredAttribute(info, "OrigFileDate");
    } else {
      pugi::xml_node error_file = report.append_child("ErrorFile");
      for (pugi::xml_node error : oEnvelope.ErrorsNode().children("Error"))
        error_file.append_copy(error);
      const pugi::xml_node first = FirstElement(oEnvelope.ErrorsNode());
      entry.RefFileName = first.attribute("FileName").value();
      entry.RefFileDate = first.attribute("FileDate").value();
    }

    step = kTextFileStep;
    if (!RepFile.empty()) WriteErrorTextFile(RepFile, report.document_element());

    step = kStoreStep;
    const std::string token = platform::NewUuid();
    if (token.empty())
      platform::RaisePlatformError(platform::kPathFileAccess, kErrViewerSource,
                                   "no token for a new report file");
    entry.File = folder + token + ".xml";
    SaveReportXml(entry.File, report);

    step = kNotifStep;
    entry.Date = platform::LocalTimeText("%Y-%m-%d %H:%M:%S");
    index.Prepend(entry);
    index.Save();
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(error.number(), error.source(),
                                    error.description() + ", Line: " + std::to_string(step));
  }
}

void CErrViewer::CreateNotifFile(const connector::envelope::QvlEnvelope& oEnvelope,
                                 const std::string& FilePath, const std::string& FileName,
                                 long ErrRepFormat) {
  const std::string path = FilePath + FileName;
  if (ErrRepFormat == 0) {
    SaveErrorFile(oEnvelope, path);
  } else if (ErrRepFormat == 1) {
    SaveErrorFile(oEnvelope, "");
    // The copy shows the whole report: a FileReport with its summary, a bare FileInfo
    // as a file report too, otherwise the error list.
    std::string html;
    if (const pugi::xml_node file_report = oEnvelope.ReportData().child("FileReport"))
      html = mReportHtml::RenderReport(file_report);
    else if (const pugi::xml_node file_info = oEnvelope.ReportData().child("FileInfo"))
      html = mReportHtml::GetFileReport(file_info);
    else
      html = mReportHtml::RenderReport(oEnvelope.ErrorsNode());
    platform::WritePrivateFile(path, PageFileBytes(html));
  }
}

void CErrViewer::ViewErrors() {
  Windows()->ShowList();
}

std::string CErrViewer::ViewErrorFile(const pugi::xml_node& pErrors, bool ShowInWindow) {
  int step = kRenderStep;
  try {
    if (!pErrors)
      platform::RaisePlatformError(platform::kObjectNotSet, kErrViewerSource,
                                   "ViewErrorFile: no report node");
    // A FileReport element and a document holding one give the same page.
    const std::string body = std::string_view(pErrors.name()) == "FileReport"
                                 ? mReportHtml::GetFileReport(pErrors.child("FileInfo"))
                                 : mReportHtml::RenderReport(pErrors);

    step = kPageStep;
    const std::string page = WriteReportPage(body);

    step = kWindowStep;
    if (ShowInWindow) Windows()->ShowReport(page);
    return page;
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(error.number(), error.source(),
                                    error.description() + ", line: " + std::to_string(step));
  }
}

}  // namespace halcyra::errviewer
