#pragma once

#include <pugixml.hpp>

#include <string>

namespace clearinghouse_sim {

// The small XML texts every page of the simulator answers with, written one way.
// Plain functions: thread-safe.

// The document without declaration or indentation, as the connector expects it.
std::string Serialize(const pugi::xml_document& document);

// `<root EC="ec" ED="ed"/>`: a page's status reply ("Reply", "DirList", "Sync", ...).
std::string StatusReply(const std::string& root, const std::string& ec, const std::string& ed);

// A file or catalog transfer token: 36 characters of hex digits and dashes.
bool ValidToken(const std::string& token);

}  // namespace clearinghouse_sim
