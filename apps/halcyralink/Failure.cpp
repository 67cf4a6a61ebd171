#include "Failure.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <regex>

#include "ExitCodes.h"
#include "Installation.h"
#include "Output.h"
#include "RunLog.h"
#include "platform/AutomationError.h"
#include "platform/ErrorNumbers.h"
#include "settings/SettingKeys.h"

namespace halcyralink {

namespace key = halcyra::settings::key;

using namespace halcyra::platform;

namespace {

struct Account {
  std::string server;
  std::string user;
};

// The account the failure happened with, as the settings name it.
Account AccountInUse() {
  Account account;
  if (!HasInstallation()) return account;
  try {
    account.server = ReadSetting(key::kServer);
    account.user = ReadSetting(key::kUserName);
  } catch (const std::exception&) {
    // An unreadable settings file leaves the account unnamed.
  }
  return account;
}

std::string At(const Account& account) {
  return account.server.empty() ? "the clearinghouse" : "the clearinghouse at " + account.server;
}

std::string ServerAdvice() {
  return "check the network and the server setting (`halcyralink configure --server "
         "HOST[:PORT]`)";
}

// A failure of the clearinghouse conversation, by the broker's number: curl's codes,
// or the HTTP status of a refused request.
Explanation ExplainConnection(int code, const Account& account) {
  const std::string at = At(account);
  switch (code) {
    case 401:
      return {at + " refused the sign-in of account " +
                  (account.user.empty() ? std::string("(none set)") : account.user),
              "set the user and password again with `halcyralink configure --user " +
                  (account.user.empty() ? std::string("NAME") : account.user) +
                  " --password-stdin`"};
    case 3:
      return {"no clearinghouse server is set",
              "run `halcyralink configure --server HOST[:PORT] --user NAME --password-stdin`"};
    case 5:
    case 6:
      return {"the server name " + account.server + " cannot be resolved", ServerAdvice()};
    case 7:
      return {"cannot connect to " + at + ": nothing answers there", ServerAdvice()};
    case 28:
      return {at + " did not answer in time", "try again later; if it persists, " + ServerAdvice()};
    case 35:
    case 53:
    case 54:
    case 58:
    case 59:
    case 60:
    case 77:
    case 83:
    case 90:
    case 91:
      return {"the secure connection to " + at + " failed: its certificate is not trusted",
              "check the server name, and the CA certificates (HALCYRA_BROKER_CAFILE)"};
    case 52:
    case 55:
    case 56:
      return {"the connection to " + at + " broke off", "try again later"};
    case 403:
      return {at + " refused account " + account.user + " access",
              "ask the clearinghouse to enable the account"};
    case 404:
      return {at + " does not serve HalcyraLink's pages", ServerAdvice()};
    default:
      break;
  }
  if (code >= 400 && code < 600)
    return {at + " answered with an error (HTTP " + std::to_string(code) + ")",
            "try again later; if it persists, tell the clearinghouse"};
  return {"the conversation with " + at + " failed", ServerAdvice()};
}

// The first line of a text, without an "ERROR: " in front, the component's source in
// brackets behind ("(CReceiveFiles->ReceiveFiles)") or a closing stop or colon.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  if (line.starts_with("ERROR: ")) line.erase(0, 7);
  static const std::regex kSource(" \\([A-Za-z0-9_.]+(->[A-Za-z0-9_.]+)*\\)$");
  line = std::regex_replace(line, kSource, "");
  while (!line.empty() && (line.back() == ' ' || line.back() == '.' || line.back() == ':'))
    line.pop_back();
  return line;
}

// A failure of the conversation whose reason the component did not pass on.
Explanation ExplainUnspecified(const std::string& text, const Account& account) {
  return {"the exchange with " + At(account) +
              (account.user.empty() ? "" : " as account " + account.user) + " failed (" +
              FirstLine(text) + ")",
          "check that the server is up, and the account with `halcyralink configure --server "
          "HOST[:PORT] --user NAME --password-stdin`; the log has the component's own text"};
}

bool Mentions(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

Explanation Explain(std::int32_t number, const std::string& source,
                    const std::string& description) {
  std::smatch broker;
  static const std::regex kBrokerFailure("ErrNo: (-?[0-9]+)");
  if (std::regex_search(description, broker, kBrokerFailure))
    return ExplainConnection(std::stoi(broker[1].str()), AccountInUse());
  if (number == kAccountRefused) return ExplainConnection(401, AccountInUse());
  if (source.find("InternetConnect") != std::string::npos)
    return ExplainConnection(7, AccountInUse());
  if (number == kDocumentSettingsNotFound || Mentions(description, "Folders.qvl"))
    return {"there is no readable folder list (Folders.qvl) in " + Home(),
            "run `halcyralink folders --refresh`, then `halcyralink folders --document CODE "
            "--inbound DIR --outbound DIR`"};
  if (number == kPermissionDenied)
    return {"permission denied: " + FirstLine(description),
            "check the owner and mode of the installation's files"};
  if (number == kDiskFull) return {"the disk is full: " + FirstLine(description), "free space"};
  if (number == kDatabaseError && Mentions(description, "readonly"))
    return {"the claims database cannot be written (it is read-only)",
            "run the command as the installation's owner, on a writable copy"};
  if (number == kDatabaseError)
    return {"the claims database failed: " + FirstLine(description), ""};
  static const std::regex kServer("server", std::regex::icase);
  if (std::regex_search(description, kServer))
    return ExplainUnspecified(description, AccountInUse());
  return {FirstLine(description), ""};
}

std::string FailureLine(const std::string& what, const Explanation& explanation) {
  std::string line = what + " failed: " + explanation.cause;
  if (!explanation.advice.empty()) line += "; " + explanation.advice;
  return line;
}

std::vector<std::string> ErrorDetails(std::int32_t number, const std::string& source,
                                      const std::string& description) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(number));
  return {"error " + std::to_string(number) + " (" + hex + "), source " + source,
          "text: " + OneLine(description)};
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void ReportFailure(const std::string& line, const std::vector<std::string>& details) {
  std::cout.flush();
  std::cerr << "halcyralink: " << OneLine(line) << "\n";
  runlog::Line("failed: " + OneLine(line));
  for (const std::string& detail : details) {
    if (Verbose()) std::cerr << "halcyralink:   " << detail << "\n";
    runlog::Line("  " + detail);
  }
}

}  // namespace halcyralink
