#include "connector/LoadText.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "connector/CSettings.h"
#include "connector/envelope/QvlEnvelope.h"
#include "connector/mUUID.h"
#include "platform/AutomationError.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"

namespace halcyra::connector {
namespace {

constexpr const char* kSource = "LoadText";
constexpr std::size_t kBlockSize = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForReading(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) platform::RaiseFileError(errno, kSource, path);
  return file;
}

std::string MappedDelimiter(const std::string& code) {
  if (code == "2" || code == "6") return "\r\n";
  if (code == "4") return "\r";
  if (code == "5") return "\n";
  return {};
}

bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string ModifiedText(const struct stat& info) {
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Runs one step, adding this operation and the step to an error on its way out.
template <class Step>
void AtStep(int step, Step&& run) {
  try {
    run();
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(error.number(), error.source() + "->" + kSource,
                                    error.description() + ", " + std::to_string(step));
  } catch (const std::exception& error) {
    throw platform::AutomationError(platform::kPathFileAccess, std::string(kSource),
                                    std::string(error.what()) + ", " + std::to_string(step));
  }
}

}  // namespace

// Hands out the pieces of a file between delimiters, reading block by block. The
// empty piece after a final delimiter is not handed out; a last row without a
// delimiter after it is.
class LoadText::RowReader {
 public:
  RowReader(const std::string& path, std::string delimiter)
      : path_(path), file_(OpenForReading(path)), delimiter_(std::move(delimiter)) {}

  bool Next(std::string& piece) {
    for (;;) {
      std::size_t found = buffer_.find(delimiter_, search_from_);
      if (found != std::string::npos) {
        piece.assign(buffer_, pos_, found - pos_);
        pos_ = search_from_ = found + delimiter_.size();
        return true;
      }
      if (end_of_file_) {
        if (pos_ >= buffer_.size()) return false;
        piece.assign(buffer_, pos_, std::string::npos);
        pos_ = search_from_ = buffer_.size();
        return true;
      }
      // Keep the unread rest; a delimiter may straddle the block boundary.
      std::size_t overlap = delimiter_.size() - 1;
      std::size_t resume = buffer_.size() > pos_ + overlap ? buffer_.size() - overlap : pos_;
      buffer_.erase(0, pos_);
      search_from_ = resume - pos_;
      pos_ = 0;
      Fill();
    }
  }

 private:
  void Fill() {
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + kBlockSize);
    std::size_t read = std::fread(buffer_.data() + old_size, 1, kBlockSize, file_.get());
    if (read < kBlockSize && std::ferror(file_.get()))
      platform::RaiseFileError(errno, kSource, path_);
    buffer_.resize(old_size + read);
    if (read < kBlockSize) end_of_file_ = true;
    // A plain text body never carries NULs.
    for (std::size_t i = old_size; i < buffer_.size(); ++i)
      if (buffer_[i] == '\0') buffer_[i] = ' ';
  }

  std::string path_;
  FilePtr file_;
  std::string delimiter_;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t search_from_ = 0;
  bool end_of_file_ = false;
};

LoadText::LoadText(const std::string& FileName, long MaxKB, const std::string& RowDelimiter,
                   long DocID, long BodyFormat, CSettings& settings,
                   std::function<std::string()> formatted_body)
    : file_name_(FileName),
      base_name_(std::filesystem::path(FileName).filename().string()),
      max_characters_(static_cast<std::size_t>(MaxKB) * 1024),
      doc_id_(DocID),
      body_format_(BodyFormat),
      settings_(settings),
      formatted_body_(std::move(formatted_body)) {
  AtStep(1, [&] {
    OpenForReading(file_name_);  // an unreadable file fails before anything else
  });
  AtStep(2, [&] {
    struct stat info {};
    if (::stat(file_name_.c_str(), &info) != 0)
      platform::RaiseFileError(errno, kSource, file_name_);
    file_size_ = static_cast<std::int64_t>(info.st_size);
    modified_ = ModifiedText(info);
  });
  AtStep(4, [&] { FindDelimiter(RowDelimiter); });
  AtStep(7, [&] { CountParts(); });
  token_ = mUUID::NewToken();
}

LoadText::~LoadText() = default;

void LoadText::FindDelimiter(const std::string& RowDelimiter) {
  delimiter_ = MappedDelimiter(RowDelimiter);
  code_ = RowDelimiter;
  if (doc_id_ != 0 || body_format_ != 0) {
    if (delimiter_.empty()) delimiter_ = RowDelimiter;
  } else {
    // An X12 interchange: the segment terminator is the character after ISA16.
    char head[108];
    FilePtr file = OpenForReading(file_name_);
    std::size_t read = std::fread(head, 1, sizeof head, file.get());
    for (std::size_t i = 0; i < read; ++i)
      if (head[i] == '\0') head[i] = ' ';
    if (read < 3 || head[0] != 'I' || head[1] != 'S' || head[2] != 'A')
      platform::RaisePlatformError(platform::kNoIsaSegment, "QvlEnvelope.LoadText");
    if (read < 106 || head[105] == ' ' || IsAsciiAlnum(head[105]))
      platform::RaisePlatformError(platform::kInvalidSegmentSeparator, "QvlEnvelope.LoadText");
    delimiter_.assign(1, head[105]);
    if (read > 106 && (head[106] == '\r' || head[106] == '\n')) {
      delimiter_ += head[106];
      if (read > 107 && (head[107] == '\r' || head[107] == '\n')) delimiter_ += head[107];
    }
  }
  if (body_format_ != 0) return;
  if (delimiter_.empty()) platform::RaisePlatformError(platform::kNoDataToTransmit, "SendFile");
  // The envelope names the delimiter the rows were split at, so the receiver joins
  // them as they were: the codes for the line breaks, else the delimiter itself.
  if (delimiter_ == "\r")
    code_ = "4";
  else if (delimiter_ == "\n")
    code_ = "5";
  else if (delimiter_ == "\r\n")
    code_ = "2";
  else
    code_ = delimiter_;
}

void LoadText::CountParts() {
  if (body_format_ != 0) {
    part_total_ = 1;
    return;
  }
  RowReader reader(file_name_, delimiter_);
  std::string piece;
  std::size_t characters = 0;
  bool open = false;
  while (reader.Next(piece)) {
    open = true;
    characters += piece.size();
    if (characters >= max_characters_) {
      ++part_total_;
      characters = 0;
      open = false;
    }
  }
  if (open) ++part_total_;
}

std::unique_ptr<envelope::QvlEnvelope> LoadText::Next() {
  if (part_number_ >= part_total_) return nullptr;
  ++part_number_;
  auto envelope = std::make_unique<envelope::QvlEnvelope>();
  AtStep(7, [&] { FillPart(*envelope); });
  return envelope;
}

void LoadText::FillPart(envelope::QvlEnvelope& envelope) {
  envelope.Header().SetMsgDocID(std::to_string(doc_id_));
  envelope::QvlEnvelopeBody& body = envelope.Body();
  body.SetBodySize(std::to_string(file_size_));
  body.SetBodyFileName(base_name_);
  body.SetBodyRowDelimiter(code_);

  if (body_format_ != 0) {
    body.AddSegment().SetSegmentText(formatted_body_());
  } else {
    if (!reader_) reader_ = std::make_unique<RowReader>(file_name_, delimiter_);
    std::string piece;
    std::size_t characters = 0;
    while (characters < max_characters_ && reader_->Next(piece)) {
      characters += piece.size();
      body.AddSegment().SetSegmentText(platform::DecodeCp1252(piece));
    }
    // The parts were counted by an earlier read: a file that changed since then
    // must not go out half old, half new.
    const bool more = part_number_ == part_total_ && reader_->Next(piece);
    if (body.Segments().Count() == 0 || more)
      platform::RaisePlatformError(platform::kPathFileAccess, kSource,
                                   file_name_ + " changed while it was being sent");
  }

  envelope.SetProperty("PartNumber", std::to_string(part_number_));
  envelope.SetProperty("PartTotal", std::to_string(part_total_));
  envelope.SetProperty("MultiPart", part_total_ > 1 ? "True" : "False");
  envelope.SetProperty("FileToken", token_);
  envelope.SetProperty("OrigFileDate", modified_);
  envelope.SetProperty("PlatformID", "IP");
  envelope.SetProperty("ClientAppName", settings_.ClientAppName());
  envelope.SetProperty("ClientAppVersion", settings_.ComponentVersion());
  envelope.SetProperty("ClientOSVersion", settings_.OSVersion());
  const bool updated = settings_.VersionChanged();
  envelope.SetProperty("ClientUpdVersion", updated ? "1" : "0");
  if (updated) settings_.AcknowledgeVersionChange();
}

}  // namespace halcyra::connector
