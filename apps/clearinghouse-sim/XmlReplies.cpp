#include "XmlReplies.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace clearinghouse_sim {

std::string Serialize(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::string StatusReply(const std::string& root, const std::string& ec, const std::string& ed) {
  pugi::xml_document document;
  pugi::xml_node node = document.append_child(root.c_str());
  node.append_attribute("EC") = ec.c_str();
  node.append_attribute("ED") = ed.c_str();
  return Serialize(document);
}

bool ValidToken(const std::string& token) {
  return token.size() == 36 && std::all_of(token.begin(), token.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) || c == '-';
         });
}

}  // namespace clearinghouse_sim
