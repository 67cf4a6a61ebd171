#include "CatalogReceipt.h"

#include <openssl/evp.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "PrivateFile.h"
#include "XmlReplies.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {
namespace {

bool DecodeBase64(std::string text, std::string& bytes) {
  text.erase(
      std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
      text.end());
  if (text.size() % 4 != 0) return false;
  bytes.assign(text.size() / 4 * 3, '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) return false;
  std::size_t length = static_cast<std::size_t>(written);
  // EVP_DecodeBlock counts the padding as bytes.
  if (!text.empty() && text.back() == '=') --length;
  if (text.size() > 1 && text[text.size() - 2] == '=') --length;
  bytes.resize(length);
  return true;
}

}  // namespace

CatalogReceipt::CatalogReceipt(std::string state_folder)
    : folder_(std::move(state_folder) + "/catalogs") {
  fs::create_directories(folder_);
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
  RemoveTemporaries(folder_);
}

std::string CatalogReceipt::Block(const std::string& account, const std::string& body) {
  pugi::xml_document document;
  if (!document.load_buffer(body.data(), body.size()) || !document.document_element())
    return StatusReply("Reply", "2", "Invalid catalog block");
  pugi::xml_node block = document.document_element();
  const std::string token = block.attribute("Token").as_string();
  const long number = block.attribute("Block").as_int();
  const long total = block.attribute("BlockTotal").as_int();
  const long long offset = block.attribute("Offset").as_llong(-1);
  const long long length = block.attribute("Length").as_llong(-1);
  const long long size = block.attribute("Size").as_llong(-1);
  std::string bytes;
  if (!ValidToken(token) || number < 1 || total < number || offset < 0 || size < 0 ||
      !DecodeBase64(block.text().as_string(), bytes) ||
      static_cast<long long>(bytes.size()) != length)
    return StatusReply("Reply", "3", "Invalid catalog block");

  std::lock_guard lock(mutex_);
  const std::string data = folder_ + "/" + token + ".dat";
  const std::string info_path = folder_ + "/" + token + ".xml";
  pugi::xml_document info;
  pugi::xml_node entry;
  if (number == 1) {
    if (fs::exists(info_path)) {
      info.load_file(info_path.c_str());
      entry = info.document_element();
      if (std::string(entry.attribute("Account").as_string()) != account)
        return StatusReply("Reply", "4", "Catalog block of another account");
      if (entry.attribute("Blocks").as_int() >= 1)
        return StatusReply("Reply", "0", "Catalog block received");
    }
    info.reset();
    entry = info.append_child("Catalog");
    entry.append_attribute("Seq") = static_cast<long long>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    entry.append_attribute("Token") = token.c_str();
    entry.append_attribute("Account") = account.c_str();
    entry.append_attribute("FileName") = block.attribute("FileName").as_string();
    entry.append_attribute("DocID") = block.attribute("DocID").as_string();
    entry.append_attribute("Size") = size;
    entry.append_attribute("BlockTotal") = total;
    entry.append_attribute("Blocks") = 0;
    entry.append_attribute("Complete") = 0;
    WritePrivateFile(data, "");
  } else {
    if (!info.load_file(info_path.c_str())) return StatusReply("Reply", "4", "Unknown catalog");
    entry = info.document_element();
    if (std::string(entry.attribute("Account").as_string()) != account)
      return StatusReply("Reply", "4", "Catalog block of another account");
  }
  const long received = entry.attribute("Blocks").as_int();
  if (number <= received) return StatusReply("Reply", "0", "Catalog block received");
  if (number != received + 1 || total != entry.attribute("BlockTotal").as_int() ||
      size != entry.attribute("Size").as_llong())
    return StatusReply("Reply", "4", "Catalog block out of order");
  std::error_code error;
  const auto joined = static_cast<long long>(fs::file_size(data, error));
  if (error || joined != offset || offset + length > size)
    return StatusReply("Reply", "4", "Catalog block does not follow the last one");
  {
    std::ofstream out(data, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return StatusReply("Reply", "9", "Cannot store the catalog block");
  }
  entry.attribute("Blocks") = number;
  if (number == total && offset + length == size) entry.attribute("Complete") = 1;
  WritePrivateFile(info_path, Serialize(info));
  return StatusReply("Reply", "0", "Catalog block received");
}

std::string CatalogReceipt::ListXml() {
  std::lock_guard lock(mutex_);
  std::map<long long, pugi::xml_document> ordered;
  for (const auto& file : fs::directory_iterator(folder_)) {
    if (file.path().extension() != ".xml") continue;
    pugi::xml_document info;
    if (!info.load_file(file.path().c_str())) continue;
    long long seq = info.document_element().attribute("Seq").as_llong();
    while (ordered.count(seq)) ++seq;
    ordered[seq].reset(info);
  }
  pugi::xml_document list;
  pugi::xml_node root = list.append_child("Catalogs");
  for (auto& [seq, info] : ordered) root.append_copy(info.document_element());
  return Serialize(list);
}

std::optional<std::string> CatalogReceipt::Content(const std::string& token) {
  if (!ValidToken(token)) return std::nullopt;
  std::lock_guard lock(mutex_);
  const std::string data = folder_ + "/" + token + ".dat";
  if (!fs::exists(data)) return std::nullopt;
  return halcyra::platform::ReadFileBytes(data);
}

}  // namespace clearinghouse_sim
