#include "errviewer/ReportXmlFile.h"

#include <sstream>

#include "platform/AutomationError.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/PrivateFiles.h"

namespace halcyra::errviewer {
namespace {

bool DeclaresWindows1252(const std::string& bytes) {
  if (bytes.rfind("<?xml", 0) != 0) return false;
  std::string declaration = bytes.substr(0, bytes.find("?>"));
  for (char& c : declaration)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return declaration.find("windows-1252") != std::string::npos;
}

}  // namespace

bool LoadReportXml(const std::string& path, pugi::xml_document& document) {
  document.reset();
  std::string bytes;
  try {
    bytes = platform::ReadFileBytes(path);
  } catch (const platform::AutomationError&) {
    return false;
  }
  pugi::xml_parse_result parsed;
  if (DeclaresWindows1252(bytes)) {
    const std::string text = platform::DecodeCp1252(bytes);
    parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  } else {
    parsed = document.load_buffer(bytes.data(), bytes.size());
  }
  if (parsed && document.document_element()) return true;
  document.reset();
  return false;
}

void SaveReportXml(const std::string& path, const pugi::xml_node& node) {
  pugi::xml_document copy;
  const pugi::xml_node root = node.type() == pugi::node_document ? node : copy;
  if (node.type() != pugi::node_document) copy.append_copy(node);
  std::ostringstream out;
  root.print(out, "  ", pugi::format_default, pugi::encoding_utf8);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += out.str();
  platform::WritePrivateFile(path, text);
}

}  // namespace halcyra::errviewer
