#include "errviewer/NotifIndex.h"

#include "errviewer/ReportXmlFile.h"

namespace halcyra::errviewer {

NotifIndex::NotifIndex(std::string folder) : folder_(std::move(folder)) {
  if (!LoadReportXml(folder_ + kFileName, document_) ||
      std::string_view(document_.document_element().name()) != "NotifFiles") {
    document_.reset();
    document_.append_child("NotifFiles");
  }
}

std::vector<NotifEntry> NotifIndex::Entries() const {
  std::vector<NotifEntry> entries;
  for (pugi::xml_node notif : document_.document_element().children("Notif"))
    entries.push_back({notif.attribute("RefFileName").value(),
                       notif.attribute("RefFileDate").value(), notif.attribute("Date").value(),
                       notif.attribute("File").value()});
  return entries;
}

void NotifIndex::Prepend(const NotifEntry& entry) {
  pugi::xml_node root = document_.document_element();
  pugi::xml_node notif = root.prepend_child("Notif");
  notif.append_attribute("RefFileName") = entry.RefFileName.c_str();
  notif.append_attribute("RefFileDate") = entry.RefFileDate.c_str();
  notif.append_attribute("Date") = entry.Date.c_str();
  notif.append_attribute("File") = entry.File.c_str();
}

void NotifIndex::Save() const {
  SaveReportXml(folder_ + kFileName, document_);
}

std::string NotifIndex::StoredReportPath(const NotifEntry& entry) const {
  const std::size_t slash = entry.File.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? entry.File : entry.File.substr(slash + 1);
  // "", "." and ".." would name the folder itself or its parent, not a report in it.
  if (name.empty() || name == "." || name == "..") return {};
  return folder_ + name;
}

bool LoadStoredReport(const std::string& path, pugi::xml_document& document) {
  return LoadReportXml(path, document);
}

}  // namespace halcyra::errviewer
