#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace clearinghouse_sim {

// The two file-submission pages. QvlMainRec.asp takes the envelopes of an outgoing
// file one part at a time and joins the parts of one FileToken, in order, into the
// file as it was on the client (rows in the Windows-1252 bytes they came from, each
// followed by the envelope's row delimiter, the last one only when the original
// ended with it, which BodySize tells). SubmitFormattedBody.asp collects the chunks
// of a formatted body by UUID; the envelope that names it then stands for it.
//
// On disk, under STATE/files/: TOKEN.dat (the joined bytes) and TOKEN.xml (what is
// known of the file). Tokens are checked to be UUIDs before they name a file; the
// client's file names are kept as data only. Thread-safe.
class FileReceipt {
 public:
  explicit FileReceipt(std::string state_folder);

  // Reply documents of the two pages.
  std::string FilePart(const std::string& account, const std::string& body);
  std::string FormattedChunk(const std::string& account, const std::string& body);

  // For the test hooks: <Files><File Token Account Name DocID Size Total Parts
  // Complete OrigFileDate Formatted/>...</Files>, oldest first; and a file's bytes.
  std::string ListXml();
  std::optional<std::string> Content(const std::string& token);

 private:
  std::string files_folder_;
  std::string formatted_folder_;
  std::mutex mutex_;
};

}  // namespace clearinghouse_sim
