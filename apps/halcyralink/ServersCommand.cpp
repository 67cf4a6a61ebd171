#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Json.h"
#include "Output.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/ScrambledXml.h"
#include "settings/SettingKeys.h"

namespace halcyralink {

namespace key = halcyra::settings::key;

using namespace halcyra::platform;

namespace {

// Checks the plain list has the shape readers expect before it is scrambled.
void WriteServerList(const std::string& from, const std::string& to) {
  // Lists edited on Windows are often Windows-1252; their names are kept.
  const std::string text = DecodeUtf8OrCp1252(ReadFileBytes(from));
  pugi::xml_document list;
  if (!list.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8) ||
      !list.document_element())
    throw UserError(from + " is not an XML server list");
  int servers = 0;
  for (pugi::xml_node server : list.document_element().children()) {
    if (server.type() != pugi::node_element) continue;
    if (!*server.attribute("Address").value())
      throw UserError(std::string("a server in ") + from + " has no Address");
    ++servers;
  }
  SaveScrambledXml(to, list);
  std::cout << "wrote " << servers << " server(s) to " << to << "\n";
}

// One line or object per server; the account's server is marked, and listed after
// the others when the list does not hold it.
class ServerListing {
 public:
  ServerListing(bool as_json, std::string in_use) : json_(as_json), in_use_(std::move(in_use)) {}

  void Add(const std::string& address, const std::string& name, bool listed) {
    const bool used = !in_use_.empty() && address == in_use_;
    found_ = found_ || used;
    if (json_) {
      objects_.push_back(
          json::Object({json::Text("address", address), json::Text("name", name),
                        json::Boolean("inUse", used), json::Boolean("listed", listed)}));
      return;
    }
    std::cout << address << "\t" << name;
    if (used) std::cout << "\tin use by the account";
    std::cout << "\n";
  }

  void Finish() {
    if (!found_ && !in_use_.empty()) Add(in_use_, "(not in Servers.qvl)", false);
    if (json_) std::cout << json::Array(objects_);
  }

 private:
  bool json_;
  std::string in_use_;
  bool found_ = false;
  std::vector<std::string> objects_;
};

// Read as the connector reads it, without the connector's settings object, which
// would write its version into the settings file.
void PrintServerList(bool as_json) {
  RequireHomeFolder();
  std::error_code error;
  const std::string path = Home() + "/Servers.qvl";
  if (!std::filesystem::exists(path, error))
    throw UserError("no server list in " + Home() +
                    ": copy Servers.qvl there, or write one with `halcyralink write-servers`");
  pugi::xml_document document;
  if (!LoadScrambledXml(path, document) || !document.document_element())
    throw UserError(path + " is not a valid server list");
  ServerListing listing(as_json, HasInstallation() ? ReadSetting(key::kServer) : std::string());
  for (pugi::xml_node server : document.document_element().children())
    if (server.type() == pugi::node_element)
      listing.Add(server.attribute("Address").value(), server.attribute("Name").value(), true);
  listing.Finish();
}

}  // namespace

void AddServersCommands(CLI::App& app) {
  auto* write = app.add_subcommand("write-servers",
                                   "Write a scrambled Servers.qvl from a plain XML server list");
  auto from = std::make_shared<std::string>();
  auto to = std::make_shared<std::string>();
  write->add_option("--from", *from, "Plain XML: <Servers><Server Address=\"\" Name=\"\"/>...")
      ->required()
      ->check(CLI::ExistingFile);
  write->add_option("--to", *to, "Scrambled file to write (Servers.qvl)")->required();
  ReportsWhatItDid(*write);
  write->callback([from, to] { WriteServerList(*from, *to); });

  auto* list = app.add_subcommand(
      "servers",
      "List the servers of the installation's Servers.qvl, marking the one the account uses");
  auto as_json = std::make_shared<bool>(false);
  list->add_flag("--json", *as_json, "Print a JSON array instead of lines");
  list->callback([as_json] { PrintServerList(*as_json); });
}

}  // namespace halcyralink
