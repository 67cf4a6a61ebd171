/*
 * Sends a catalog file to a callback as base64 XML blocks, doing one slice of work each time the
 * event-loop hook runs. SendFile stores a job and installs the hook once. Each Step opens the
 * file, then reads it once through the row filter to count the filtered bytes. It then rewinds,
 * reads the file again through a fresh filter, and raises one block of at most kBlockBytes per
 * step, ending with completion. A size that differs between the readings, an exception, or a
 * Cancel set by a handler ends the job with OnError.
 */
#include "connector/catalog/CCatalog.h"

#include <openssl/evp.h>
#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "connector/catalog/CCatalogCallback.h"
#include "connector/catalog/CatalogRowFilter.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"
#include "platform/Wait.h"

namespace halcyra::connector::catalog {

// The file under way.
class CatalogJob {
 public:
  // The phases run in order: kOpen once, kFilter once per piece until the end of the file, kSend
  // once per block, and kDone once.
  enum class Phase { kOpen, kFilter, kSend, kDone };

  std::string path;
  std::string file_name;
  long doc_id = 0;
  std::string row_delimiter;
  std::shared_ptr<CCatalogCallback> callback;

  Phase phase = Phase::kOpen;
  std::ifstream in;
  // The size at open; both readings must match it exactly.
  std::int64_t total_bytes = 0;
  std::int64_t bytes_read = 0;
  std::int64_t filtered_bytes = 0;  // counted by the first reading
  std::int64_t sent_bytes = 0;
  std::int64_t resent_bytes = 0;  // read by the second reading
  std::unique_ptr<CatalogRowFilter> filter;
  std::string pending;  // filtered bytes not yet sent
  // Set once the second reading has reached the end of the file and flushed the filter.
  bool input_done = false;
  // block_number counts from 1 up to block_total, which is the filtered size divided by
  // kBlockBytes, rounded up.
  long block_number = 0;
  long block_total = 0;
  // One new UUID per file, carried by every block of that file.
  std::string token;
};

namespace {

// The text holds 4 characters for each started group of 3 bytes, e.g. 5 bytes give 4 * (7 / 3) = 8
// characters ending in '='; EVP_EncodeBlock adds no line breaks and returns the length without its
// NUL.
std::string Base64(const std::string& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

// Reads the next piece; false at the end of the file. A read error is raised.
bool ReadPiece(CatalogJob& job, std::string& piece) {
  // The buffer is reused. A short final read sets only eof and fail, so only badbit counts as an
  // error, and gcount trims the piece to what was read.
  piece.resize(CCatalog::kReadBytes);
  job.in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
  if (job.in.bad()) throw std::runtime_error("Cannot read the catalog file " + job.path);
  piece.resize(static_cast<std::size_t>(job.in.gcount()));
  return !piece.empty();
}

// Must be called before sent_bytes is advanced: Offset is where this block starts in the filtered
// stream, and Size is the whole filtered length.
std::string BlockXml(const CatalogJob& job, const std::string& block) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("CatalogBlock");
  root.append_attribute("Token") = job.token.c_str();
  root.append_attribute("DocID") = job.doc_id;
  root.append_attribute("FileName") = job.file_name.c_str();
  root.append_attribute("RowDelimiter") = job.row_delimiter.c_str();
  root.append_attribute("Block") = job.block_number;
  root.append_attribute("BlockTotal") = job.block_total;
  root.append_attribute("Offset") = static_cast<long long>(job.sent_bytes);
  root.append_attribute("Length") = static_cast<unsigned long long>(block.size());
  root.append_attribute("Size") = static_cast<long long>(job.filtered_bytes);
  root.text().set(Base64(block).c_str());
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

}  // namespace

CCatalog::CCatalog() = default;

CCatalog::~CCatalog() {
  // The hook only holds a weak reference, so it is removed here, once, for the component's whole
  // life.
  if (hook_id_ != 0) platform::RemoveDoEventsHook(hook_id_);
}

void CCatalog::SendFile(const std::string& FilePath, long DocID, const std::string& RowDelimiter,
                        std::shared_ptr<CCatalogCallback> Callback) {
  if (!Callback)
    platform::RaisePlatformError(platform::kObjectNotSet, "DOVedezar.CCatalog.SendFile");
  // The OnError of an earlier file may release this component.
  std::shared_ptr<CCatalog> self = shared_from_this();
  // An unfinished earlier job is failed first, so its handler receives OnError before the new job
  // replaces it.
  if (job_) Fail("Another catalog file was started before this one was sent");
  auto job = std::make_unique<CatalogJob>();
  job->path = FilePath;
  // Only the last path component is sent, in every block.
  job->file_name = std::filesystem::path(FilePath).filename().string();
  job->doc_id = DocID;
  job->row_delimiter = RowDelimiter;
  job->callback = std::move(Callback);
  job_ = std::move(job);
  // The hook captures a weak pointer so it never keeps the component alive; once the component is
  // gone it does nothing.
  if (hook_id_ == 0) {
    std::weak_ptr<CCatalog> weak = weak_from_this();
    hook_id_ = platform::AddDoEventsHook([weak] {
      if (auto catalog = weak.lock()) catalog->Step();
    });
  }
}

// Ends the file under way with OnError. The job is gone before the event, so a
// handler may start the next file or release this component.
void CCatalog::Fail(const std::string& message) {
  // With no job there is nothing to report, so a second Fail for the same job does nothing.
  if (!job_) return;
  std::shared_ptr<CCatalogCallback> callback = job_->callback;
  job_.reset();
  callback->RaiseOnError(message);
}

// Each case updates the job's state before it raises its event, so a handler that starts a new
// file or releases the component finds consistent state.
void CCatalog::Step() {
  if (in_step_ || !job_) return;  // a handler that yields does not run a step inside a step
  // A handler may release this component; it lives until the step is over.
  std::shared_ptr<CCatalog> self = shared_from_this();
  in_step_ = true;
  // Clears in_step_ on every way out, including returns and caught exceptions.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{in_step_};

  // This reference must not be used after Fail or after job_ is reset, which is why each of them
  // is followed at once by a return.
  CatalogJob& job = *job_;
  bool cancel = false;
  try {
    switch (job.phase) {
      case CatalogJob::Phase::kOpen: {
        std::error_code error;
        const auto size = std::filesystem::file_size(job.path, error);
        job.in.open(job.path, std::ios::binary);
        if (error || !job.in) {
          // The number comes from the filesystem error when the size lookup failed, and otherwise
          // from the errno left by the failed open.
          const int number = error ? error.value() : errno;
          return Fail("Cannot read the catalog file " + job.path + ": " + std::strerror(number));
        }
        job.total_bytes = static_cast<std::int64_t>(size);
        job.filter =
            std::make_unique<CatalogRowFilter>(CatalogRowFilter::Delimiter(job.row_delimiter));
        job.phase = CatalogJob::Phase::kFilter;
        job.callback->RaiseOnStartFilter(job.total_bytes, cancel);
        break;
      }
      case CatalogJob::Phase::kFilter: {
        std::string piece, filtered;
        if (ReadPiece(job, piece)) {
          job.bytes_read += static_cast<std::int64_t>(piece.size());
          job.filter->Feed(piece, filtered);
          job.filtered_bytes += static_cast<std::int64_t>(filtered.size());
          // Example: 300 of 1200 bytes read gives 25. The value is capped at 100 if the file grew,
          // and an empty file gives 100 rather than a division by zero.
          const long percent = job.total_bytes > 0
                                   ? static_cast<long>(std::min<std::int64_t>(
                                         100, job.bytes_read * 100 / job.total_bytes))
                                   : 100;
          job.callback->RaiseOnFilterProgress(job.bytes_read, percent, cancel);
          break;
        }
        if (job.bytes_read != job.total_bytes)
          return Fail("The catalog file " + job.path + " changed while it was sent");
        job.filter->Finish(filtered);
        job.filtered_bytes += static_cast<std::int64_t>(filtered.size());
        if (job.filtered_bytes == 0)
          return Fail("The catalog file " + job.path + " has no rows to send");
        // With a kBlockBytes of 1000, 2500 filtered bytes give (2500 + 999) / 1000 = 3 blocks.
        job.block_total =
            static_cast<long>((job.filtered_bytes + static_cast<std::int64_t>(kBlockBytes) - 1) /
                              static_cast<std::int64_t>(kBlockBytes));
        job.token = platform::NewUuid();
        // The eof and fail flags left by the first reading must be cleared, or seekg would not
        // rewind.
        job.in.clear();
        job.in.seekg(0);
        // A fresh filter makes the second reading produce exactly the bytes the first one counted.
        job.filter =
            std::make_unique<CatalogRowFilter>(CatalogRowFilter::Delimiter(job.row_delimiter));
        job.phase = CatalogJob::Phase::kSend;
        job.callback->RaiseOnFilterCompletion(job.bytes_read);
        break;
      }
      case CatalogJob::Phase::kSend: {
        std::string piece;
        // Reads until a whole block is pending or the file is exhausted, so only the last block
        // can be short.
        while (job.pending.size() < kBlockBytes && !job.input_done) {
          if (ReadPiece(job, piece)) {
            job.resent_bytes += static_cast<std::int64_t>(piece.size());
            job.filter->Feed(piece, job.pending);
          } else {
            // Rows added meanwhile would be archived unsent with the file.
            std::error_code error;
            const auto size = std::filesystem::file_size(job.path, error);
            if (error || static_cast<std::int64_t>(size) != job.total_bytes ||
                job.resent_bytes != job.total_bytes)
              return Fail("The catalog file " + job.path + " changed while it was sent");
            job.filter->Finish(job.pending);
            job.input_done = true;
          }
        }
        const std::size_t length = std::min(kBlockBytes, job.pending.size());
        // A block is the last when the input is finished and the block takes all that is pending.
        const bool last = job.input_done && length == job.pending.size();
        ++job.block_number;
        // The second reading must agree with the first: no empty block, no block beyond
        // block_total, no overrun of filtered_bytes, and a last block that is number block_total
        // and ends exactly at filtered_bytes.
        if (job.pending.empty() || job.block_number > job.block_total ||
            (last && (job.block_number != job.block_total ||
                      job.sent_bytes + static_cast<std::int64_t>(length) != job.filtered_bytes)) ||
            job.sent_bytes + static_cast<std::int64_t>(length) > job.filtered_bytes)
          return Fail("The catalog file " + job.path + " changed while it was sent");
        const std::string block = job.pending.substr(0, length);
        job.pending.erase(0, length);
        const std::string xml = BlockXml(job, block);
        job.sent_bytes += static_cast<std::int64_t>(length);
        // SendComplete comes one step after the last chunk, so a Cancel set in the last SendChunk
        // still ends the job with OnError.
        if (last) job.phase = CatalogJob::Phase::kDone;
        job.callback->RaiseSendChunk(xml, job.block_number, job.block_total, cancel);
        break;
      }
      case CatalogJob::Phase::kDone: {
        std::shared_ptr<CCatalogCallback> callback = job.callback;
        job_.reset();
        callback->RaiseSendComplete();
        return;
      }
    }
  } catch (const platform::AutomationError& error) {
    return Fail(error.description());
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  // If the job is already gone, Fail ignores this.
  if (cancel) Fail("The catalog transmission was cancelled");
}

}  // namespace halcyra::connector::catalog
