#include <filesystem>
#include <iostream>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Json.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/ScrambledXml.h"

namespace halcyralink {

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

// Read as the connector reads it, without the connector's settings object, which
// would write its version into the settings file.
void PrintServerList(bool as_json) {
  std::error_code error;
  if (!std::filesystem::is_directory(Home(), error))
    throw UserError("no installation in " + Home() + ": the folder does not exist");
  const std::string path = Home() + "/Servers.qvl";
  if (!std::filesystem::exists(path, error))
    throw UserError("no server list in " + Home() +
                    ": copy Servers.qvl there, or write one with `halcyralink write-servers`");
  pugi::xml_document document;
  if (!LoadScrambledXml(path, document) || !document.document_element())
    throw UserError(path + " is not a valid server list");
  std::vector<std::string> objects;
  for (pugi::xml_node server : document.document_element().children()) {
    if (server.type() != pugi::node_element) continue;
    const std::string address = server.attribute("Address").value();
    const std::string name = server.attribute("Name").value();
    if (as_json)
      objects.push_back(json::Object({json::Text("address", address), json::Text("name", name)}));
    else
      std::cout << address << "\t" << name << "\n";
  }
  if (as_json) std::cout << json::Array(objects);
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
  write->callback([from, to] { WriteServerList(*from, *to); });

  auto* list = app.add_subcommand("servers", "List the servers of the installation's Servers.qvl");
  auto as_json = std::make_shared<bool>(false);
  list->add_flag("--json", *as_json, "Print a JSON array instead of lines");
  list->callback([as_json] { PrintServerList(*as_json); });
}

}  // namespace halcyralink
