#include "ServerAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace halcyralink {

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::string PortProblem(const std::string& port) {
  if (!AllDigits(port) || port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535)
    return "the port '" + port + "' is not a number from 1 to 65535";
  return {};
}

bool ValidLabel(const std::string& label) {
  return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
         std::all_of(label.begin(), label.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
         });
}

std::string HostProblem(const std::string& host) {
  if (host.empty()) return "the host is missing";
  if (host.front() == '[') {
    in6_addr address{};
    if (host.back() != ']' ||
        inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) != 1)
      return "'" + host + "' is not an IPv6 address in brackets";
    return {};
  }
  // Only digits and dots: it must be an IPv4 address.
  if (host.find_first_not_of("0123456789.") == std::string::npos) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
      return "'" + host + "' is not an IPv4 address";
    return {};
  }
  if (host.size() > 253) return "the host name is longer than 253 characters";
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    if (!ValidLabel(host.substr(start, dot - start)))
      return "'" + host +
             "' is not a host name (letters, digits and hyphens, in parts separated by dots)";
    if (dot == std::string::npos) return {};
    start = dot + 1;
  }
}

}  // namespace

std::string ServerAddressProblem(const std::string& text) {
  if (text.empty()) return "the server is empty";
  if (text.find("://") != std::string::npos)
    return "'" + text + "' has a scheme: give the host only, as HOST[:PORT]";
  if (text.find_first_of("/?#@ \t") != std::string::npos)
    return "'" + text + "' is more than a host: give HOST[:PORT], without a path, user or blank";
  std::string host = text;
  const std::size_t close = text.rfind(']');
  const std::size_t colon = text.rfind(':');
  const bool bracketed = text.front() == '[';
  if (colon != std::string::npos &&
      (bracketed ? close != std::string::npos && colon > close : text.find(':') == colon)) {
    if (std::string problem = PortProblem(text.substr(colon + 1)); !problem.empty()) return problem;
    host = text.substr(0, colon);
  } else if (!bracketed && colon != std::string::npos) {
    return "'" + text + "' is an IPv6 address: put it in brackets, as [ADDRESS]:PORT";
  }
  return HostProblem(host);
}

}  // namespace halcyralink
