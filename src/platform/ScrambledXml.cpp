#include "platform/ScrambledXml.h"

#include <sstream>

#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"

namespace halcyra::platform {

std::string ScrambledXmlText(const pugi::xml_node& document) {
  std::ostringstream out;
  document.print(
      out, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags);
  return out.str();
}

bool LoadScrambledXml(const std::string& path, pugi::xml_document& document) {
  const std::string text = DecodeCp1252(ScrambleBytes(ReadFileBytes(path)));
  if (document.load_string(text.c_str()) && document.document_element()) return true;
  document.reset();
  return false;
}

void SaveScrambledXml(const std::string& path, const pugi::xml_node& document, unsigned mode) {
  ReplaceFileAtomically(
      path, ScrambleBytes(EncodeCp1252(ScrambledXmlText(document), Unencodable::kXmlCharRef)),
      mode);
}

}  // namespace halcyra::platform
