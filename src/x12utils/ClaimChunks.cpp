#include "x12utils/ClaimChunks.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace halcyra::x12utils::m837Data {

namespace {

// Small enough to keep the threads evenly busy, large enough that handing chunks
// over costs nothing worth measuring; also the sample that sizes the document.
constexpr long kChunkClaims = 16;

// The first claims tell how large the whole batch will be, with room to spare.
void ReserveAfterSample(X12SegmentDocument& document, long built, long claim_count) {
  if (built == kChunkClaims && claim_count > 2 * kChunkClaims)
    document.ReserveFor(1.5 * static_cast<double>(claim_count) / kChunkClaims);
}

// Builds chunk `chunk` of the rows `ids` lists; returns how many claims it holds.
long BuildChunk(ClaimReader& reader, const std::vector<long long>& ids, long chunk,
                const ClaimEnvelope& envelope) {
  const std::size_t first = static_cast<std::size_t>(chunk * kChunkClaims);
  if (first >= ids.size()) return 0;
  const std::size_t last = std::min(ids.size(), first + kChunkClaims) - 1;
  reader.BuildRows(ids, first, last, envelope);
  return static_cast<long>(last - first + 1);
}

// One helper's built chunks on their way to the caller's thread, in order, and the
// emptied documents on their way back. A helper holds at most kDocuments documents,
// so it never runs far ahead of the caller with the batch in memory twice.
class ChunkChannel {
 public:
  struct Chunk {
    std::unique_ptr<X12SegmentDocument> document;
    long claims = 0;
    std::exception_ptr error;
  };

  ChunkChannel() {
    for (int i = 0; i < kDocuments; ++i) empty_.push_back(std::make_unique<X12SegmentDocument>());
  }

  // The helper's side. Both return empty / false once the caller has stopped.
  std::unique_ptr<X12SegmentDocument> TakeEmpty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ || !empty_.empty(); });
    if (stopped_) return nullptr;
    auto document = std::move(empty_.back());
    empty_.pop_back();
    return document;
  }
  bool Put(Chunk chunk) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return false;
      ready_.push_back(std::move(chunk));
    }
    changed_.notify_all();
    return true;
  }

  // The caller's side.
  Chunk Take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty(); });
    Chunk chunk = std::move(ready_.front());
    ready_.pop_front();
    return chunk;
  }
  void GiveBack(std::unique_ptr<X12SegmentDocument> document) {
    {
      std::lock_guard lock(mutex_);
      empty_.push_back(std::move(document));
    }
    changed_.notify_all();
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

 private:
  static constexpr int kDocuments = 2;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<X12SegmentDocument>> empty_;
  std::deque<Chunk> ready_;
  bool stopped_ = false;
};

// What a helper thread builds: chunk `index`, then every `stride`th chunk after it,
// until the rows end, the caller stops or a claim fails (its error is the last chunk).
struct HelperWork {
  platform::database::Connection& connection;
  std::shared_ptr<const mX12Utils::FieldCatalogue> catalogue;
  X12Version version;
  long batch_id;
  const std::vector<long long>& ids;
  const ClaimEnvelope& envelope;
  long index;
  long stride;
  ChunkChannel& channel;

  void operator()() const {
    try {
      InterchangeContext context;
      context.Catalogue = catalogue;
      context.Version = version;
      ClaimReader reader(connection, context, batch_id);
      for (long chunk = index;; chunk += stride) {
        std::unique_ptr<X12SegmentDocument> document = channel.TakeEmpty();
        if (!document) return;
        context.Document.Create("", "", "", "");
        const long built = BuildChunk(reader, ids, chunk, envelope);
        document->Swap(context.Document);
        if (!channel.Put({std::move(document), built, nullptr}) || built < kChunkClaims) return;
      }
    } catch (...) {
      channel.Put({nullptr, 0, std::current_exception()});
    }
  }
};

// The helper threads, stopped and joined however the caller's build ends.
class Helpers {
 public:
  ~Helpers() { StopAll(); }
  // Returns false, with no helper left running, when a thread cannot be started.
  bool Start(SnapshotConnections& connections, const InterchangeContext& context, long BatchID,
             const std::vector<long long>& ids, const ClaimEnvelope& envelope) {
    stride_ = connections.Count();
    try {
      for (int i = 1; i < connections.Count(); ++i) {
        channels_.push_back(std::make_unique<ChunkChannel>());
        threads_.emplace_back(HelperWork{connections[i], context.Catalogue, context.Version,
                                         BatchID, ids, envelope, i, stride_, *channels_.back()});
      }
    } catch (const std::system_error&) {
      StopAll();
      return false;
    }
    return true;
  }
  // The channel of the helper that builds `chunk` (never the caller's own).
  ChunkChannel& Channel(long chunk) {
    return *channels_[static_cast<std::size_t>(chunk % stride_ - 1)];
  }

 private:
  void StopAll() {
    for (auto& channel : channels_) channel->Stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    channels_.clear();
  }

  std::vector<std::unique_ptr<ChunkChannel>> channels_;
  std::vector<std::thread> threads_;
  long stride_ = 1;
};

long BuildOnOneThread(InterchangeContext& Context, platform::database::Connection& connection,
                      long BatchID, long ClaimCount, const ClaimEnvelope& envelope) {
  ClaimReader reader(connection, Context, BatchID);
  const long sample = reader.Build(kChunkClaims, envelope);
  ReserveAfterSample(Context.Document, sample, ClaimCount);
  return sample + reader.Build(LONG_MAX, envelope);
}

}  // namespace

long BuildClaims(InterchangeContext& Context, SnapshotConnections& connections, long BatchID,
                 long ClaimCount, const ClaimEnvelope& envelope) {
  if (connections.Count() < 2 || ClaimCount <= kChunkClaims)
    return BuildOnOneThread(Context, connections[0], BatchID, ClaimCount, envelope);

  // Each thread reads only its own chunks' rows, found by their ClaimIDs.
  InterchangeContext own;
  own.Catalogue = Context.Catalogue;
  own.Version = Context.Version;
  ClaimReader reader(connections[0], own, BatchID);
  const std::vector<long long> ids = reader.RowClaimIDs();
  Helpers helpers;  // after `ids`: stopped and joined before it goes
  if (!helpers.Start(connections, Context, BatchID, ids, envelope))
    return BuildOnOneThread(Context, connections[0], BatchID, ClaimCount, envelope);

  const long stride = connections.Count();
  long total = 0;
  for (long chunk = 0;; ++chunk) {
    long built = 0;
    if (chunk % stride == 0) {
      own.Document.Create("", "", "", "");
      built = BuildChunk(reader, ids, chunk, envelope);
      Context.Document.Append(own.Document);
    } else {
      ChunkChannel& channel = helpers.Channel(chunk);
      ChunkChannel::Chunk taken = channel.Take();
      if (taken.error) std::rethrow_exception(taken.error);
      built = taken.claims;
      Context.Document.Append(*taken.document);
      channel.GiveBack(std::move(taken.document));
    }
    if (chunk == 0) ReserveAfterSample(Context.Document, built, ClaimCount);
    total += built;
    if (built < kChunkClaims) return total;
  }
}

}  // namespace halcyra::x12utils::m837Data
