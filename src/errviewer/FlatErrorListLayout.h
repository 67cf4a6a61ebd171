#pragma once

#include <pugixml.hpp>

#include <string>

namespace halcyra::errviewer {

// The flat error list layout: a heading, the file line, and one row per error child
// of `root`. A list without children shows the headings only.
std::string FlatErrorListHtml(const pugi::xml_node& root);

}  // namespace halcyra::errviewer
