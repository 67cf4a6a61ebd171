#include "connector/PendingAcknowledgements.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "connector/InboundFolder.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

namespace halcyra::connector {
namespace {

constexpr const char* kSaving = "Saving";
// Attributes of an entry whose save is under way; never sent to the server.
constexpr const char* kWorkAttributes[] = {kSaving,      "Path",       "Temp",       "Size",
                                           "ReportPath", "ReportTemp", "ReportName", "ReportSize"};

// The temporary is there whole, as it was when the entry was written.
bool Whole(const std::string& path, const pugi::xml_attribute& size) {
  std::error_code error;
  const std::uintmax_t actual = std::filesystem::file_size(path, error);
  return !error && actual == size.as_ullong();
}

// An entry's file as a save writes it: no temporary, or this receiver's temporary and
// its final name both directly in the folder. The file lies in the installation
// folder; an entry edited to name other files must not move or remove them.
bool Placeable(const std::string& folder, const std::string& temp, const std::string& name) {
  return temp.empty() ||
         (inbound_folder::IsTemporaryName(temp) && inbound_folder::Inside(folder, temp) &&
          inbound_folder::Inside(folder, name));
}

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
// them into place. One that is gone was moved already. An entry that names files no
// save writes is dropped untouched.
void PendingAcknowledgements::Finish(pugi::xml_node entry) {
  const std::string folder = entry.attribute("Path").value();
  const std::string temp = entry.attribute("Temp").value();
  const std::string report_folder = entry.attribute("ReportPath").value();
  const std::string report_temp = entry.attribute("ReportTemp").value();
  if (!Placeable(folder, temp, entry.attribute("sFileName").value()) ||
      !Placeable(report_folder, report_temp, entry.attribute("ReportName").value())) {
    Drop(entry);  // the message comes again
    return;
  }
  const bool file_waits = !temp.empty() && inbound_folder::Taken(folder, temp);
  const bool report_waits =
      !report_temp.empty() && inbound_folder::Taken(report_folder, report_temp);
  if ((file_waits && !Whole(folder + temp, entry.attribute("Size"))) ||
      (report_waits && !Whole(report_folder + report_temp, entry.attribute("ReportSize")))) {
    std::error_code ignored;
    if (file_waits) std::filesystem::remove(folder + temp, ignored);
    if (report_waits) std::filesystem::remove(report_folder + report_temp, ignored);
    Drop(entry);
    return;
  }
  if (file_waits)
    SetFileName(entry,
                inbound_folder::MoveIntoPlace(folder, temp, entry.attribute("sFileName").value()));
  if (report_waits)
    inbound_folder::MoveIntoPlace(report_folder, report_temp,
                                  entry.attribute("ReportName").value());
  Confirm(entry);
}

void PendingAcknowledgements::Save() const {
  std::ostringstream out;
  document_.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  // Replaced by a rename, so a killed process leaves the old list or the new one.
  // Not flushed here: the receiver flushes its folders before any acknowledgement
  // leaves (one flush a cycle instead of two a message).
  const std::string temp = path_ + ".tmp";
  platform::WriteFileBytes(temp, out.str(), platform::SymlinkPolicy::kNoFollow);
  if (std::rename(temp.c_str(), path_.c_str()) != 0) platform::RaiseFileError(errno, "Save", path_);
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
  entry.append_attribute("Size") = static_cast<unsigned long long>(file.size);
  if (report) {
    entry.append_attribute("ReportPath") = report->folder.c_str();
    entry.append_attribute("ReportTemp") = report->temp.c_str();
    entry.append_attribute("ReportName") = report->name.c_str();
    entry.append_attribute("ReportSize") = static_cast<unsigned long long>(report->size);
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
