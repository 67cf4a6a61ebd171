#include <iostream>

#include "Commands.h"
#include "connector/CSettings.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/ScrambledXml.h"

namespace halcyralink {

using namespace halcyra::connector;
using namespace halcyra::platform;

namespace {

// Checks the plain list has the shape readers expect before it is scrambled.
void WriteServerList(const std::string& from, const std::string& to) {
  // Lists edited on Windows are often Windows-1252; their names are kept.
  const std::string text = DecodeUtf8OrCp1252(ReadFileBytes(from));
  pugi::xml_document list;
  if (!list.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8) ||
      !list.document_element())
    throw std::runtime_error(from + " is not an XML server list");
  int servers = 0;
  for (pugi::xml_node server : list.document_element().children()) {
    if (server.type() != pugi::node_element) continue;
    if (!*server.attribute("Address").value())
      throw std::runtime_error(std::string("a server in ") + from + " has no Address");
    ++servers;
  }
  SaveScrambledXml(to, list);
  std::cout << "wrote " << servers << " server(s) to " << to << "\n";
}

void PrintServerList() {
  for (const auto& [address, name] : CSettings().GetServers())
    std::cout << address << "\t" << name << "\n";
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
  list->callback([] { PrintServerList(); });
}

}  // namespace halcyralink
