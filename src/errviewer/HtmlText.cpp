#include "errviewer/HtmlText.h"

#include "platform/Cp1252.h"

namespace halcyra::errviewer {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FileUrl(std::string_view absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char c : absolute_path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    }
  }
  return url;
}

std::string DeclarePage(std::string_view page, std::string_view charset,
                        std::string_view base_url) {
  static constexpr std::string_view kHead = "<HEAD>\r\n";
  std::string declarations = "<meta charset=\"" + std::string(charset) + "\">\r\n";
  if (!base_url.empty()) declarations += "<BASE href='" + std::string(base_url) + "'>\r\n";
  const std::size_t at = page.starts_with(kHead) ? kHead.size() : 0;
  std::string declared(page.substr(0, at));
  declared += declarations;
  declared += page.substr(at);
  return declared;
}

std::string PageFileBytes(std::string_view page, std::string_view base_url) {
  return platform::EncodeCp1252(DeclarePage(page, "windows-1252", base_url),
                                platform::Unencodable::kXmlCharRef);
}

}  // namespace halcyra::errviewer
