#pragma once

#include <string>

// The clearinghouse server as an account stores it: HOST[:PORT], where HOST is a
// host name, an IPv4 address or an IPv6 address in brackets, and PORT 1 to 65535.
// No scheme, path, user or blank: the connector puts "https://" and the page around
// it. Pure functions; thread-safe.
namespace halcyralink {

// Why the text is no such server, or empty when it is one.
std::string ServerAddressProblem(const std::string& text);

}  // namespace halcyralink
