#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace halcyra::connector {

class CSettings;
namespace envelope {
class QvlEnvelope;
}  // namespace envelope

// The envelopes of one outgoing file, made one at a time: the constructor reads the
// file once to find the delimiter and count the parts (without keeping any text),
// Next then reads on and fills one envelope per call. So a file of any size needs
// only one envelope in memory. Errors carry "->LoadText" in their source and
// ", " and the failing step in their description. Not thread-safe.
class LoadText {
 public:
  // formatted_body uploads the file when BodyFormat is not 0 and returns the text of
  // the only segment.
  LoadText(const std::string& FileName, long MaxKB, const std::string& RowDelimiter, long DocID,
           long BodyFormat, CSettings& settings, std::function<std::string()> formatted_body);
  ~LoadText();
  LoadText(const LoadText&) = delete;
  LoadText& operator=(const LoadText&) = delete;

  long PartTotal() const { return part_total_; }
  // The delimiter rows were split at, and the code the envelopes carry for it.
  const std::string& Delimiter() const { return delimiter_; }
  const std::string& DelimiterCode() const { return code_; }

  // The next part in a new envelope; null after the last part.
  std::unique_ptr<envelope::QvlEnvelope> Next();
  long PartNumber() const { return part_number_; }

 private:
  class RowReader;

  void FindDelimiter(const std::string& RowDelimiter);
  void CountParts();
  void FillPart(envelope::QvlEnvelope& envelope);

  std::string file_name_;
  std::string base_name_;
  std::size_t max_characters_;
  long doc_id_;
  long body_format_;
  CSettings& settings_;
  std::function<std::string()> formatted_body_;

  std::int64_t file_size_ = 0;
  std::string modified_;
  std::string delimiter_;
  std::string code_;
  std::string token_;
  long part_total_ = 0;
  long part_number_ = 0;
  std::unique_ptr<RowReader> reader_;
};

}  // namespace halcyra::connector
