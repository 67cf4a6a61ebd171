#include "connector/PendingAcknowledgements.h"

#include <sstream>

#include "connector/InboundFolder.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

namespace halcyra::connector {
namespace {

constexpr const char* kSaving = "Saving";
// Attributes of an entry whose save is under way; never sent to the server.
constexpr const char* kWorkAttributes[] = {kSaving,      "Path",       "Temp",
                                           "ReportPath", "ReportTemp", "ReportName"};

pugi::xml_node Root(pugi::xml_document& document) {
  pugi::xml_node root = document.document_element();
  if (!root || std::string(root.name()) != "MsgIDs") {
    document.reset();
    root = document.append_child("MsgIDs");
  }
  return root;
}

}  // namespace

std::string PendingAcknowledgements::DefaultPath() {
  return platform::ComponentFolder() + "/PendMrkDown.qvl";
}

PendingAcknowledgements::PendingAcknowledgements(std::string path) : path_(std::move(path)) {
  Root(document_);
}

void PendingAcknowledgements::Load() {
  if (!platform::FileExists(path_) || !document_.load_file(path_.c_str())) document_.reset();
  pugi::xml_node root = Root(document_);
  bool finished = false;
  for (pugi::xml_node entry = root.child("Msg"); entry;) {
    pugi::xml_node next = entry.next_sibling("Msg");
    if (entry.attribute(kSaving)) {
      Finish(entry);
      finished = true;
    }
    entry = next;
  }
  if (finished) Save();
}

// The temporaries that still exist were written whole before the entry was: move
// them into place. One that is gone was moved already.
void PendingAcknowledgements::Finish(pugi::xml_node entry) {
  const std::string folder = entry.attribute("Path").value();
  const std::string temp = entry.attribute("Temp").value();
  if (!temp.empty() && inbound_folder::Taken(folder, temp))
    SetFileName(entry,
                inbound_folder::MoveIntoPlace(folder, temp, entry.attribute("sFileName").value()));
  const std::string report_folder = entry.attribute("ReportPath").value();
  const std::string report_temp = entry.attribute("ReportTemp").value();
  if (!report_temp.empty() && inbound_folder::Taken(report_folder, report_temp))
    inbound_folder::MoveIntoPlace(report_folder, report_temp,
                                  entry.attribute("ReportName").value());
  Confirm(entry);
}

void PendingAcknowledgements::Save() const {
  std::ostringstream out;
  document_.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  platform::ReplaceFileAtomically(path_, out.str(), 0600);
}

void PendingAcknowledgements::Clear() {
  document_.reset();
  Root(document_);
}

long PendingAcknowledgements::Count() const {
  long count = 0;
  for (pugi::xml_node entry : document_.document_element().children("Msg"))
    if (!entry.attribute(kSaving)) ++count;
  return count;
}

pugi::xml_node PendingAcknowledgements::AppendTo(pugi::xml_node parent) const {
  pugi::xml_node list = parent.append_child("MsgIDs");
  for (pugi::xml_node entry : document_.document_element().children("Msg")) {
    if (entry.attribute(kSaving)) continue;
    pugi::xml_node copy = list.append_child("Msg");
    copy.append_attribute("ID") = entry.attribute("ID").value();
    copy.append_attribute("sFileName") = entry.attribute("sFileName").value();
  }
  return list;
}

pugi::xml_node PendingAcknowledgements::BeginSave(const std::string& id, const Placement& file,
                                                  const Placement* report) {
  pugi::xml_node entry = Root(document_).append_child("Msg");
  entry.append_attribute("ID") = id.c_str();
  entry.append_attribute("sFileName") = file.name.c_str();
  entry.append_attribute(kSaving) = "1";
  entry.append_attribute("Path") = file.folder.c_str();
  entry.append_attribute("Temp") = file.temp.c_str();
  if (report) {
    entry.append_attribute("ReportPath") = report->folder.c_str();
    entry.append_attribute("ReportTemp") = report->temp.c_str();
    entry.append_attribute("ReportName") = report->name.c_str();
  }
  return entry;
}

void PendingAcknowledgements::SetFileName(pugi::xml_node entry, const std::string& name) {
  entry.attribute("sFileName").set_value(name.c_str());
}

void PendingAcknowledgements::Confirm(pugi::xml_node entry) {
  for (const char* name : kWorkAttributes) entry.remove_attribute(name);
}

void PendingAcknowledgements::Drop(pugi::xml_node entry) {
  entry.parent().remove_child(entry);
}

}  // namespace halcyra::connector
