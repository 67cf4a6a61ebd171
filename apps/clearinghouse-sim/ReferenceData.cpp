#include "ReferenceData.h"

#include <pugixml.hpp>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <vector>

#include "GeneratedCodes.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {
namespace {

const char* FileOf(int request_id) {
  switch (request_id) {
    case 1:
      return "icd9.xml";
    case 2:
      return "procedures.xml";
    case 3:
      return "entities.xml";
    case 4:
      return "masterproviders.xml";
    case 5:
      return "chsettings.xml";
    case 6:
      return "icd10.xml";
    default:
      return nullptr;
  }
}

bool IsDate(const std::string& text) {
  static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
  if (text.size() != sizeof kPattern - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if ((kPattern[i] == 'd') != digit) return false;
    if (!digit && text[i] != kPattern[i]) return false;
  }
  return true;
}

}  // namespace

ReferenceData::ReferenceData(std::string data_folder, std::string state_folder)
    : data_folder_(std::move(data_folder)), state_folder_(std::move(state_folder)) {}

std::string ReferenceData::Reply(int request_id, const std::string& last_update) const {
  const char* name = FileOf(request_id);
  if (!name) return {};
  std::string path = state_folder_ + "/sync/" + name;
  if (!fs::exists(path)) path = data_folder_ + "/sync/" + name;
  std::string bytes = halcyra::platform::ReadFileBytes(path);
  pugi::xml_document data;
  if (!data.load_buffer_inplace(bytes.data(), bytes.size()) || !data.document_element()) return {};
  pugi::xml_node root = data.document_element();

  const bool everything = !IsDate(last_update);
  const std::string root_changed = root.attribute("Changed").value();
  root.remove_attribute("Changed");
  auto is_new = [&](const pugi::xml_node& record) {
    const pugi::xml_attribute own = record.attribute("Changed");
    const std::string changed = own ? own.value() : root_changed;
    return everything || changed.empty() || changed > last_update;
  };

  const bool code_table = request_id == 1 || request_id == 2 || request_id == 6;
  bool any_new = false;
  std::vector<pugi::xml_node> old;
  for (pugi::xml_node record : root.children()) {
    if (is_new(record))
      any_new = true;
    else
      old.push_back(record);
  }
  if (code_table) {
    if (!any_new) root.remove_children();
  } else {
    for (const pugi::xml_node& record : old) root.remove_child(record);
  }
  for (pugi::xml_node record : root.children()) record.remove_attribute("Changed");

  std::ostringstream out;
  data.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

void ReferenceData::WriteGeneratedCodes(int edition) const {
  const std::string folder = state_folder_ + "/sync";
  fs::create_directories(folder);
  halcyra::platform::ReplaceFileAtomically(folder + "/icd9.xml", GenerateIcd9File(edition));
  halcyra::platform::ReplaceFileAtomically(folder + "/icd10.xml", GenerateIcd10File(edition));
  halcyra::platform::ReplaceFileAtomically(folder + "/procedures.xml",
                                           GenerateProcedureFile(edition));
}

}  // namespace clearinghouse_sim
