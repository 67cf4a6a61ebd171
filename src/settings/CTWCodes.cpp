#include "settings/CTWCodes.h"

#include <pugixml.hpp>

#include "platform/AutomationError.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

namespace halcyra::settings {
namespace {

constexpr const char* kSource = "mTanwickCodes.GetTWCode";

// Anything in the file that does not fit the request; caught once and raised as
// "not well formed".
struct NotWellFormed {};

// Files written by the codes' maker may declare the system code page.
bool DeclaresSingleByteCodePage(const std::string& bytes) {
  if (bytes.rfind("<?xml", 0) != 0) return false;
  std::string declaration = bytes.substr(0, bytes.find("?>"));
  for (char& c : declaration)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return declaration.find("windows-1252") != std::string::npos ||
         declaration.find("iso-8859-1") != std::string::npos;
}

void Load(pugi::xml_document& document) {
  const std::string path = platform::ComponentFolder() + "/" + CTWCodes::kFileName;
  pugi::xml_parse_result parsed;
  parsed.status = pugi::status_ok;
  std::string bytes;
  if (!platform::FileExists(path)) {
    parsed.status = pugi::status_file_not_found;
  } else {
    try {
      bytes = platform::ReadFileBytes(path);
    } catch (const platform::AutomationError&) {
      parsed.status = pugi::status_io_error;
    }
  }
  if (parsed.status == pugi::status_ok) {
    if (DeclaresSingleByteCodePage(bytes)) bytes = platform::DecodeCp1252(bytes);
    parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  }
  if (parsed && !document.document_element()) parsed.status = pugi::status_no_document_element;
  if (!parsed) {
    throw platform::AutomationError(
        static_cast<std::int32_t>(parsed.status), kSource,
        std::string(platform::kTanwickCodesLoadText) + "\r\n" + parsed.description());
  }
}

// The node's text as the document shows it: all text below it, ends trimmed.
std::string Text(const pugi::xpath_node& selected) {
  const pugi::xpath_query string_value("string(.)");
  return platform::Trim(string_value.evaluate_string(selected), platform::kWhitespace);
}

// The first node the path selects below the context; none is a mismatch.
pugi::xpath_node SelectOne(const pugi::xml_node& context, const std::string& path) {
  if (path.empty()) throw NotWellFormed{};
  pugi::xpath_node selected;
  try {
    selected = context.select_node(path.c_str());
  } catch (const pugi::xpath_exception&) {
    throw NotWellFormed{};
  }
  if (!selected) throw NotWellFormed{};
  return selected;
}

pugi::xpath_node_set SelectAll(const pugi::xml_node& context, const std::string& path) {
  try {
    pugi::xpath_node_set selected = context.select_nodes(path.c_str());
    selected.sort();
    return selected;
  } catch (const pugi::xpath_exception&) {
    throw NotWellFormed{};
  }
}

// The entry's value: its own text, or the text of the node the location selects.
std::string ValueOf(const pugi::xpath_node& entry, const std::string& location) {
  if (location.empty()) return Text(entry);
  if (!entry.node()) throw NotWellFormed{};
  return Text(SelectOne(entry.node(), location));
}

}  // namespace

std::string CTWCodes::GetTWCode(const std::string& OrgCode, const std::string& CodeParentNode,
                                const std::string& CodeLocationNode,
                                const std::string& CodeConditionNode,
                                const std::string& CodeConditionValue) const {
  pugi::xml_document document;
  Load(document);
  try {
    pugi::xml_node organization;
    for (pugi::xml_node candidate : document.document_element().children("Organization")) {
      if (Text(SelectOne(candidate, "PrivOrgID")) == OrgCode) {
        organization = candidate;
        break;
      }
    }
    if (!organization) {
      throw platform::AutomationError(platform::kOrganizationNotFound, kSource,
                                      "Organization '" + OrgCode + "' not found");
    }

    if (CodeParentNode.empty()) throw NotWellFormed{};
    const pugi::xpath_node_set entries = SelectAll(organization, CodeParentNode);
    if (entries.empty()) throw NotWellFormed{};

    if (CodeConditionNode.empty()) return ValueOf(entries.first(), CodeLocationNode);
    for (const pugi::xpath_node& entry : entries) {
      if (!entry.node()) throw NotWellFormed{};
      if (Text(SelectOne(entry.node(), CodeConditionNode)) != CodeConditionValue) continue;
      // A condition names one field of an entry; the value must be another.
      if (CodeLocationNode.empty()) throw NotWellFormed{};
      return ValueOf(entry, CodeLocationNode);
    }
    return {};
  } catch (const NotWellFormed&) {
    platform::RaisePlatformError(platform::kTanwickCodesNotWellFormed, kSource);
  }
}

}  // namespace halcyra::settings
