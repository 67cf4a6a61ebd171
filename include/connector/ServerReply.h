#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace halcyra::connector {

// The status a clearinghouse reply carries on its root: EC, the error code, and ED,
// its description. EC is a number: absent, blank or any form of 0 ("0", "00", " 0 ")
// is success. A code that is not a decimal number (or does not fit 32 bits) is an
// error of its own, never success and never number 0. Child elements (a message
// list, an Errors list) are the reply's content, never its status. Plain values;
// thread-safe.
struct ServerReplyStatus {
  bool success = true;
  bool numeric = true;      // false: EC is present but not a number
  bool stated = false;      // EC is present (a caller may need the clearinghouse's word)
  std::int32_t number = 0;  // EC as a number when numeric
  std::string code;         // EC as sent
  std::string description;  // ED

  // A null root is a reply without status: success.
  static ServerReplyStatus Of(const pugi::xml_node& root);
};

// A clearinghouse reply read as XML (UTF-8, as the broker hands it back): the
// document, its root element and the status the root carries. Owns its document;
// nodes handed out live as long as it. Not thread-safe.
class ServerReply {
 public:
  explicit ServerReply(const std::string& text, unsigned options = pugi::parse_default);
  ServerReply(const ServerReply&) = delete;
  ServerReply& operator=(const ServerReply&) = delete;

  // The root element; null when the text is not XML or holds no element.
  // (The parser keeps what it read before an error: never handed out.)
  pugi::xml_node Root() const { return result_ ? document_.document_element() : pugi::xml_node(); }
  // XML, with or without a root element: false for text the parser refuses and for
  // text that does not start with markup (the parser finds no element in plain text
  // but does not refuse it). Blank text, or only a declaration, is XML without root.
  bool IsXml() const { return xml_; }
  // The parser's reason when there is no root ("No document element found" for
  // blank text); "" otherwise.
  std::string ParseError() const;
  ServerReplyStatus Status() const { return ServerReplyStatus::Of(Root()); }

 private:
  pugi::xml_document document_;
  pugi::xml_parse_result result_;
  bool xml_ = false;
};

}  // namespace halcyra::connector
