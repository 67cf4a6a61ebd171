#include "FileReceipt.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "XmlReplies.h"
#include "connector/envelope/QvlEnvelope.h"
#include "connector/mTransferText.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {
namespace {

constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

bool ParseNumber(const std::string& text, long& value) {
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  value = std::stol(text);
  return true;
}

void AppendBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) throw std::runtime_error("cannot append to " + path);
}

std::string FormattedToken(const std::string& segment) {
  // "\formatted\UUID.dat", as SubmitFormattedBody.asp answers.
  const std::string prefix = "\\formatted\\";
  if (segment.size() != prefix.size() + 36 + 4 || segment.compare(0, prefix.size(), prefix) != 0 ||
      segment.compare(segment.size() - 4, 4, ".dat") != 0)
    return {};
  std::string token = segment.substr(prefix.size(), 36);
  return ValidToken(token) ? token : std::string();
}

// The client writes every byte that is not a letter or digit, "[" included, as
// "[iNNN]" with NNN below 256; a chunk holding anything else was not written by it.
bool WellFormedChunk(std::string_view encoded) {
  for (std::size_t at = encoded.find('['); at != std::string_view::npos;
       at = encoded.find('[', at + 1)) {
    const std::size_t end = encoded.find(']', at);
    if (end == std::string_view::npos || encoded.compare(at, 2, "[i") != 0) return false;
    const std::string_view digits = encoded.substr(at + 2, end - at - 2);
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos ||
        std::stoi(std::string(digits)) > 255)
      return false;
    at = end;
  }
  return true;
}

}  // namespace

FileReceipt::FileReceipt(std::string state_folder)
    : files_folder_(state_folder + "/files"), formatted_folder_(state_folder + "/formatted") {}

std::string FileReceipt::FilePart(const std::string& account, const std::string& body) {
  std::lock_guard lock(mutex_);
  // A formatted body's envelope travels as it is; every other one as CleanText made it.
  halcyra::connector::envelope::QvlEnvelope envelope;
  std::string formatted;
  if (envelope.LoadXML(body) && envelope.Body().Segments().Count() == 1)
    formatted = FormattedToken(envelope.Body().Segments().Item(1).SegmentText());
  if (formatted.empty() &&
      !envelope.LoadXML(halcyra::connector::mTransferText::RestoreCleanText(body)))
    return StatusReply("Reply", "3", "Invalid Envelope");

  const std::string token = envelope.GetProperty("FileToken");
  long part = 0, total = 0, size = 0;
  if (!ValidToken(token) || !ParseNumber(envelope.GetProperty("PartNumber"), part) ||
      !ParseNumber(envelope.GetProperty("PartTotal"), total) || part < 1 || part > total)
    return StatusReply("Reply", "3", "Invalid part properties");
  if (!ParseNumber(envelope.Body().BodySize(), size))
    return StatusReply("Reply", "3", "Invalid body size");

  fs::create_directories(files_folder_);
  const std::string meta_path = files_folder_ + "/" + token + ".xml";
  const std::string data_path = files_folder_ + "/" + token + ".dat";
  pugi::xml_document meta;
  pugi::xml_node file;
  if (part == 1) {
    if (halcyra::platform::FileExists(meta_path))
      return StatusReply("Reply", "0", "Part already received");
    file = meta.append_child("File");
    long seq = 1;
    std::error_code count_error;
    for (const auto& entry : fs::directory_iterator(files_folder_, count_error))
      if (entry.path().extension() == ".xml") ++seq;
    file.append_attribute("Seq") = seq;
    file.append_attribute("Token") = token.c_str();
    file.append_attribute("Account") = account.c_str();
    file.append_attribute("Name") = envelope.Body().BodyFileName().c_str();
    file.append_attribute("DocID") = envelope.Header().MsgDocID().c_str();
    file.append_attribute("Size") = size;
    file.append_attribute("Total") = total;
    file.append_attribute("Parts") = 0;
    file.append_attribute("Complete") = 0;
    file.append_attribute("OrigFileDate") = envelope.GetProperty("OrigFileDate").c_str();
    file.append_attribute("ControlNumber") = envelope.Header().MsgControlNumber().c_str();
    file.append_attribute("Formatted") = formatted.c_str();
    halcyra::platform::WriteFileBytes(data_path, "");
  } else {
    if (!halcyra::platform::FileExists(meta_path) ||
        !meta.load_file(meta_path.c_str(), kParseOptions, pugi::encoding_utf8))
      return StatusReply("Reply", "4", "Part " + std::to_string(part) + " of an unknown file");
    file = meta.child("File");
    if (std::string(file.attribute("Account").value()) != account)
      return StatusReply("Reply", "4", "Part of another account's file");
    if (file.attribute("Total").as_llong() != total)
      return StatusReply("Reply", "4", "Part total changed within one file");
  }
  const long received = file.attribute("Parts").as_int();
  if (part <= received) return StatusReply("Reply", "0", "Part already received");
  if (part != received + 1)
    return StatusReply(
        "Reply", "4",
        "Part " + std::to_string(part) + " arrived before part " + std::to_string(received + 1));

  std::string bytes;
  if (!formatted.empty()) {
    const std::string source = formatted_folder_ + "/" + formatted + ".dat";
    if (!halcyra::platform::FileExists(source))
      return StatusReply("Reply", "4", "Unknown formatted body");
    bytes = halcyra::platform::ReadFileBytes(source);
  } else {
    const std::string delimiter = halcyra::platform::EncodeCp1252(envelope.Body().Delimiter());
    const halcyra::connector::envelope::QvlSegments& segments = envelope.Body().Segments();
    for (long i = 1; i <= segments.Count(); ++i) {
      bytes += halcyra::platform::EncodeCp1252(segments.Item(i).SegmentText());
      bytes += delimiter;
    }
    // The original's last row had no delimiter when the joined text would outgrow
    // the size the client gave.
    if (part == total) {
      const auto joined =
          static_cast<long>(fs::file_size(data_path)) + static_cast<long>(bytes.size());
      if (joined == size + static_cast<long>(delimiter.size()))
        bytes.resize(bytes.size() - delimiter.size());
    }
  }
  AppendBytes(data_path, bytes);
  file.attribute("Parts") = part;
  if (part == total) file.attribute("Complete") = 1;
  halcyra::platform::ReplaceFileAtomically(meta_path, Serialize(meta));
  return StatusReply("Reply", "0", "File part received");
}

std::string FileReceipt::FormattedChunk(const std::string& account, const std::string& body) {
  std::lock_guard lock(mutex_);
  pugi::xml_document document;
  pugi::xml_node root;
  if (!document.load_buffer(body.data(), body.size(), kParseOptions, pugi::encoding_utf8) ||
      std::string((root = document.document_element()).name()) != "EnvelopeFormattedBody")
    return "ERROR: Invalid formatted body request";
  const std::string token = root.attribute("UUID").as_string();
  if (!ValidToken(token)) return "ERROR: Invalid UUID";
  pugi::xml_attribute user = root.attribute("UserName");
  if (user && std::string(user.value()) != account) return "ERROR: Wrong user name";
  long chunk = 0;
  if (!ParseNumber(root.attribute("Chunk").as_string(), chunk) || chunk < 1)
    return "ERROR: Invalid chunk number";
  const std::string encoded = root.text().as_string();
  if (!WellFormedChunk(encoded)) return "ERROR: Invalid chunk encoding";
  fs::create_directories(formatted_folder_);
  const std::string part = formatted_folder_ + "/" + token + ".part";
  if (chunk == 1)
    halcyra::platform::WriteFileBytes(part, "");
  else if (!halcyra::platform::FileExists(part))
    return "ERROR: Chunk " + std::to_string(chunk) + " of an unknown body";
  AppendBytes(part, halcyra::connector::mTransferText::DecodeChunk(encoded));
  if (root.attribute("Commit").as_int() == 1) {
    std::error_code error;
    fs::rename(part, formatted_folder_ + "/" + token + ".dat", error);
    if (error) return "ERROR: " + error.message();
  }
  return "\\formatted\\" + token + ".dat";
}

std::string FileReceipt::ListXml() {
  std::lock_guard lock(mutex_);
  std::map<long, pugi::xml_document> metas;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(files_folder_, error)) {
    if (entry.path().extension() != ".xml") continue;
    pugi::xml_document meta;
    if (!meta.load_file(entry.path().c_str(), kParseOptions, pugi::encoding_utf8)) continue;
    const long seq = meta.child("File").attribute("Seq").as_int();
    metas[seq].reset(meta);
  }
  pugi::xml_document list;
  pugi::xml_node root = list.append_child("Files");
  for (const auto& [seq, meta] : metas) root.append_copy(meta.child("File"));
  return Serialize(list);
}

std::optional<std::string> FileReceipt::Content(const std::string& token) {
  std::lock_guard lock(mutex_);
  const std::string path = files_folder_ + "/" + token + ".dat";
  if (!ValidToken(token) || !halcyra::platform::FileExists(path)) return std::nullopt;
  return halcyra::platform::ReadFileBytes(path);
}

}  // namespace clearinghouse_sim
