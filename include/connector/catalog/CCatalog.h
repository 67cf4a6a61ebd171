#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::connector::catalog {

class CCatalogCallback;
class CatalogJob;

// The catalog component: filters one catalog file and cuts it into blocks that the
// caller posts, reporting through a CCatalogCallback.
//
// Filtering. The file is split into rows at the document's row delimiter ("2" and
// "6" CR LF, "4" CR, "5" LF, any other text itself; an empty one means CR LF). Each
// row loses the control characters (below 0x20, and 0x7F) at its start and end; a
// row with nothing left but blanks is dropped. Every kept row is written followed by
// the delimiter, the last one too. The filtered catalog is this text, byte for byte.
//
// Blocks. The filtered catalog is cut into blocks of kBlockBytes bytes (the last one
// shorter), whatever the rows; joining the blocks in order gives it back. Each block
// travels as
//   <CatalogBlock Token="UUID" DocID="7" FileName="fees.txt" RowDelimiter="2"
//                 Block="1" BlockTotal="3" Offset="0" Length="196608"
//                 Size="filtered bytes in all">BASE64 OF THE BLOCK'S BYTES</CatalogBlock>
// with one new Token per attempt, so a file sent again after a failure starts afresh.
//
// Steps. SendFile only records the file and returns; the work runs in steps from
// platform::DoEvents() (the caller's message loop), so no thread is started:
//   1. open the file and raise OnStartFilter with its size;
//   2. read it in pieces of kReadBytes, counting the filtered bytes, with
//      OnFilterProgress after each piece, then OnFilterCompletion;
//   3. read it again, one block per step, each given to SendChunk;
//   4. SendComplete.
// A Cancel, an exception from a handler, an unreadable file, a file without any row
// to send, or a file that changed between the two readings ends the file with
// OnError instead (and nothing more for that file). One file at a time: SendFile
// while a file is under way ends the earlier one with OnError. Only the file being
// read and a block or two are in memory, whatever the file's size.
//
// The component keeps the callback until the file ends. Not thread-safe: one caller
// thread.
class CCatalog : public platform::AutomationObject, public std::enable_shared_from_this<CCatalog> {
 public:
  static constexpr const char* kProgId = "DOVedezar.CCatalog";
  static constexpr std::size_t kBlockBytes = 196608;  // 192 KiB, about 256 K in base64
  static constexpr std::size_t kReadBytes = 1 << 20;

  CCatalog();
  ~CCatalog() override;
  CCatalog(const CCatalog&) = delete;
  CCatalog& operator=(const CCatalog&) = delete;

  void SendFile(const std::string& FilePath, long DocID, const std::string& RowDelimiter,
                std::shared_ptr<CCatalogCallback> Callback);

  // True while a file is under way.
  bool Busy() const { return static_cast<bool>(job_); }

  // Runs the next step of the file under way; what the DoEvents hook calls.
  void Step();

 private:
  void Fail(const std::string& message);

  std::unique_ptr<CatalogJob> job_;
  int hook_id_ = 0;
  bool in_step_ = false;
};

}  // namespace halcyra::connector::catalog
