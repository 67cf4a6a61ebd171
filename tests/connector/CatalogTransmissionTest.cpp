// Catalog files filtered, cut into blocks and sent to the simulated clearinghouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ErrorOf.h"
#include "TransferFixture.h"
#include "connector/catalog/CCatalog.h"
#include "connector/catalog/CCatalogCallback.h"
#include "connector/catalog/CatalogRowFilter.h"
#include "platform/ErrorNumbers.h"
#include "platform/OsServices.h"
#include "platform/Wait.h"

using namespace halcyra::platform;
using namespace halcyra::connector;
using namespace halcyra::connector::catalog;
using namespace transfer_test;
using namespace std::string_literals;

namespace {

// The page the simulator records catalog posts under, used to target faults and to check that
// nothing was posted.
constexpr const char* kCatalogs = "/qvlhipaaeng/QvlCatalogs.asp";

// Bytes below 0x20 and DEL count as control characters, so tab, CR, LF and 0x1A are all trimmed
// from the ends of a row.
bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
}

// The filtered catalog, worked out on the whole text at once.
std::string Filtered(const std::string& text, const std::string& delimiter) {
  // Rows are split at the delimiter, and a final piece without one still counts as a row. Control
  // characters are trimmed from both ends only. A row is kept, followed by the delimiter, only if
  // it has a character that is neither a space nor a control character. Example with "~":
  // "ISA*00~\r\nGS*HC~\r\n~\r\n" gives the rows "ISA*00", "\r\nGS*HC", "\r\n" and "\r\n", which
  // become "ISA*00~GS*HC~".
  std::string out;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(delimiter, start);
    const bool last = end == std::string::npos;
    // The last piece runs to the end of the text. When the text ends with the delimiter, this
    // piece is empty and is dropped, so no extra delimiter is added.
    if (last) end = text.size();
    std::string row = text.substr(start, end - start);
    std::size_t first = 0, past = row.size();
    while (first < past && IsControl(row[first])) ++first;
    while (past > first && IsControl(row[past - 1])) --past;
    row = row.substr(first, past - first);
    for (char c : row)
      if (c != ' ' && !IsControl(c)) {
        out += row + delimiter;
        break;
      }
    if (last) return out;
    // Resume just past the delimiter, so a delimiter of several bytes is never split.
    start = end + delimiter.size();
  }
}

// A catalog of about `bytes` bytes with blank rows, blanks, control characters and
// non-ASCII bytes, rows delimited by CR LF.
std::string CatalogText(std::size_t bytes) {
  // The rows cycle through seven kinds: empty, blanks only, a row with control characters at both
  // ends and non-ASCII bytes inside, and padded rows of 60 to 99 letters. The text ends with "LAST
  // ROW" and 0x1A and no CR LF, so the result is at least `bytes` long.
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    switch (i % 7) {
      case 0:
        text += "\r\n";
        break;
      case 1:
        text += "    \t \r\n";
        break;
      case 2:
        text += "\x01\tCODE" + std::to_string(i) +
                "\tFee \xD1"
                "and\xFA"
                "\x7F\r\n";
        break;
      default:
        text +=
            "  " + std::to_string(i) + "\t" +
            std::string(static_cast<std::size_t>(60 + i % 40), static_cast<char>('A' + i % 26)) +
            "\r\n";
    }
  }
  return text + "LAST ROW\x1A";
}

// Records every event as one line of text for exact comparison. cancel_at cancels once, at the
// first line that starts with it, and is then cleared. on_line lets a test act in the middle of a
// transfer.
struct CatalogLog : CFileTransferEvents {
  std::vector<std::string> lines;
  std::string cancel_at;  // the first line that starts with this cancels
  std::function<void(const std::string& line)> on_line;

  void Note(const std::string& line, bool& cancel) {
    lines.push_back(line);
    if (on_line) on_line(line);
    // rfind with position 0 is a starts-with test.
    if (!cancel_at.empty() && line.rfind(cancel_at, 0) == 0) {
      cancel = true;
      cancel_at.clear();
    }
  }
  // For events that have no cancel flag, the flag is accepted and ignored.
  void Note(const std::string& line) {
    bool ignored = false;
    Note(line, ignored);
  }
  static std::string Name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
  }
  void OnCatalogsTransmission(bool& cancel) override { Note("Transmission", cancel); }
  void OnSendCatalog(const std::string& name, std::int64_t size, bool& cancel) override {
    Note("SendCatalog " + name + " " + std::to_string(size), cancel);
  }
  void OnStartCatFilter(const std::string& file, std::int64_t total, bool& cancel) override {
    Note("StartFilter " + Name(file) + " " + std::to_string(total), cancel);
  }
  void OnCatFilterProgress(const std::string& file, std::int64_t read, long percent,
                           bool& cancel) override {
    Note(
        "FilterProgress " + Name(file) + " " + std::to_string(read) + " " + std::to_string(percent),
        cancel);
  }
  void OnCatFilterCompletion(const std::string& file, std::int64_t read) override {
    Note("FilterCompletion " + Name(file) + " " + std::to_string(read));
  }
  void OnCatalogProgress(const std::string&, long, long, bool&) override {
    // Any call of the old progress event adds this line, so the tests that compare whole logs fail
    // if it is raised.
    Note("OnCatalogProgress is never raised");
  }
  void OnCatalogProgress2(const std::string& file, long block, long total, bool& cancel) override {
    Note("Block " + Name(file) + " " + std::to_string(block) + "/" + std::to_string(total), cancel);
  }
  void OnCatalogSent(const std::string& file, std::int64_t size, bool& cancel) override {
    Note("Sent " + Name(file) + " " + std::to_string(size), cancel);
  }
  void OnEndCatalogsTrans() override { Note("End"); }
  void OnCatalogError(const std::string& file, const std::string& message) override {
    Note("Error " + Name(file) + " " + message);
  }

  std::size_t Count(const std::string& prefix) const {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](auto& line) { return line.rfind(prefix, 0) == 0; }));
  }
};

// The caller's message loop, until the transmission is idle.
void Pump(CFileTransfer& transfer) {
  // The loop is capped at 100000 rounds, so a transfer that never goes idle fails the assertion
  // instead of hanging the test.
  for (int i = 0; i < 100000 && transfer.CatalogBusy(); ++i) DoEvents();
  ASSERT_FALSE(transfer.CatalogBusy());
}

struct CatalogFixture : TransferFixture {
  std::string catalog_history = home.File("catalog-history");
  CatalogFixture() {
    std::filesystem::create_directories(catalog_history);
    // Sets a HistoryPath for the CAT document, which is where sent catalogs are archived.
    WriteFolders({{"CAT", {{"HistoryPath", catalog_history}}}});
  }
  // Every catalog the simulator joined completely, by file name.
  std::map<std::string, std::string> Joined() {
    std::map<std::string, std::string> joined;
    for (const auto& catalog : sim.ReceivedCatalogs())
      if (catalog.complete) joined[catalog.file_name] = sim.ReceivedCatalogContent(catalog.token);
    return joined;
  }
};

}  // namespace

// The reference Filtered and CatalogRowFilter must agree for every delimiter code. The filter is
// fed pieces of 1, 2 and 3 bytes and also the whole text at once, so a delimiter or a trimmed run
// split across Feed calls must give the same output.
TEST(CatalogRowFilter, RowsAreTrimmedBlankOnesDroppedWhateverThePieces) {
  struct Case {
    std::string code, text, expected;
  } cases[] = {
      {"2", "A\r\n\r\n  \r\n\t\r\nB \x01\r\n", "A\r\nB \r\n"},
      {"2", "\x00\x01 X \x7F\r\nlast without break"s, " X \r\nlast without break\r\n"},
      {"2", "  \x01 x\r\n", "  \x01 x\r\n"},  // only the ends lose control characters
      {"5", "a\r\nb\n\n", "a\nb\n"},
      {"4", "a\rb\r\n\rc", "a\rb\rc\r"},  // the LF after a CR is a row of its own, dropped
      {"~", "ISA*00~\r\nGS*HC~\r\n~\r\n", "ISA*00~GS*HC~"},
      {"||", "a|b||c|||d||||", "a|b||c|||d||"},
      {"", "x\r\ny", "x\r\ny\r\n"},
      {"2", "", ""},
      {"2", "\r\n  \r\n\x1A", ""},
  };
  for (const Case& c : cases) {
    const std::string delimiter = CatalogRowFilter::Delimiter(c.code);
    EXPECT_EQ(Filtered(c.text, delimiter), c.expected) << "reference, code " << c.code;
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.text.size() + 1}) {
      CatalogRowFilter filter(delimiter);
      std::string out;
      for (std::size_t at = 0; at < c.text.size(); at += piece)
        filter.Feed(std::string_view(c.text).substr(at, piece), out);
      // Finish sends out the last row, which may have no delimiter, and is needed even for an
      // empty input.
      filter.Finish(out);
      EXPECT_EQ(out, c.expected) << "code " << c.code << ", pieces of " << piece;
    }
  }
}

TEST_F(CatalogFixture, TwoCatalogsAreSentOneAfterTheOtherAndJoinedByteForByte) {
  // The events report the raw file size, but the blocks count bytes after filtering. SendCatalogs
  // only starts the first file and returns while still busy, so only two events exist before Pump.
  const std::string big = CatalogText(500 * 1024);  // three blocks
  const std::string small = "FEE\t99213\t75.00\r\n\r\n";
  Write(catalog_out + "/a fees.txt", big);
  Write(catalog_out + "/b codes.txt", small);
  Write(catalog_history + "/b codes.txt", "an older copy");

  auto log = std::make_shared<CatalogLog>();
  CFileTransfer transfer;
  transfer.SetEventHandler(log);
  transfer.SendCatalogs();
  EXPECT_TRUE(transfer.CatalogBusy()) << "the call only starts the first file";
  EXPECT_EQ(log->lines, (std::vector<std::string>{
                            "Transmission", "SendCatalog Catalog " + std::to_string(big.size())}));
  Pump(transfer);

  const std::string big_filtered = Filtered(big, "\r\n");
  const long blocks =
      static_cast<long>((big_filtered.size() + CCatalog::kBlockBytes - 1) / CCatalog::kBlockBytes);
  ASSERT_EQ(blocks, 3);
  std::vector<std::string> expected = {
      "Transmission",
      "SendCatalog Catalog " + std::to_string(big.size()),
      "StartFilter a fees.txt " + std::to_string(big.size()),
      "FilterProgress a fees.txt " + std::to_string(big.size()) + " 100",
      "FilterCompletion a fees.txt " + std::to_string(big.size()),
      "Block a fees.txt 1/3",
      "Block a fees.txt 2/3",
      "Block a fees.txt 3/3",
      "Sent a fees.txt " + std::to_string(big.size()),
      "SendCatalog Catalog " + std::to_string(small.size()),
      "StartFilter b codes.txt " + std::to_string(small.size()),
      "FilterProgress b codes.txt " + std::to_string(small.size()) + " 100",
      "FilterCompletion b codes.txt " + std::to_string(small.size()),
      "Block b codes.txt 1/1",
      "Sent b codes.txt " + std::to_string(small.size()),
      "End"};
  EXPECT_EQ(log->lines, expected);

  auto joined = Joined();
  ASSERT_EQ(joined.size(), 2u);
  // Compared with == so that a mismatch does not print two strings of half a megabyte.
  EXPECT_TRUE(joined["a fees.txt"] == big_filtered) << "joined byte for byte";
  EXPECT_EQ(joined["b codes.txt"], "FEE\t99213\t75.00\r\n");
  EXPECT_FALSE(Exists(catalog_out + "/a fees.txt"));
  // The history copy is the file as it was before filtering, and it replaces an older copy of the
  // same name.
  EXPECT_EQ(ReadFileBytes(catalog_history + "/a fees.txt"), big) << "archived as it was";
  EXPECT_EQ(ReadFileBytes(catalog_history + "/b codes.txt"), small) << "the older copy replaced";
  EXPECT_EQ(sim.ReceivedCatalogs()[0].doc_id, "7");
}

TEST_F(CatalogFixture, NothingWaitingStillStartsAndEndsTheTransmission) {
  auto log = std::make_shared<CatalogLog>();
  CFileTransfer transfer;
  transfer.SetEventHandler(log);
  // With nothing waiting, both events fire within the call and no post is made.
  transfer.SendCatalogs();
  EXPECT_FALSE(transfer.CatalogBusy());
  EXPECT_EQ(log->lines, (std::vector<std::string>{"Transmission", "End"}));
  EXPECT_TRUE(sim.Received(kCatalogs).empty());

  // Catalog files are not SendFiles' business, and a catalog without rows is refused.
  Write(catalog_out + "/blank.txt", "\r\n   \r\n\x1A");
  long count = 0;
  ASSERT_TRUE(transfer.SendFiles(count));
  EXPECT_TRUE(Exists(catalog_out + "/blank.txt"));
  log->lines.clear();
  transfer.SendCatalogs();
  Pump(transfer);
  EXPECT_EQ(log->Count("Error blank.txt The catalog file"), 1u);
  EXPECT_EQ(log->Count("End"), 0u) << "an error returns to idle without the end event";
  EXPECT_TRUE(Exists(catalog_out + "/blank.txt"));
  EXPECT_TRUE(sim.Received(kCatalogs).empty());
}

// Each case cancels or injects a fault at one point of the transfer. It then expects one Error
// line, or only "Transmission" when cancelled at the very start, and neither Sent nor End, with
// the file still in place. The second pass sends the file from block 1 under a new token, and what
// the simulator joins equals the filtered current file.
TEST_F(CatalogFixture, FailuresAndCancelsLeaveTheFileForTheNextPass) {
  const std::string text = CatalogText(460 * 1024);  // three blocks
  struct Case {
    std::string name;
    std::string cancel_at;
    // Done at the first line that starts with `trigger` (when given).
    std::string trigger;
    std::function<void(CatalogFixture&)> fault;
    std::string error;  // start of the message reported
  } cases[] = {
      {"cancel at the start", "Transmission", "", nullptr, ""},
      {"cancel after starting the file", "SendCatalog", "", nullptr,
       "The catalog transmission was cancelled"},
      {"cancel at the filter's start", "StartFilter", "", nullptr,
       "The catalog transmission was cancelled"},
      {"cancel while filtering", "FilterProgress", "", nullptr,
       "The catalog transmission was cancelled"},
      {"cancel after a block", "Block a.txt 2/3", "", nullptr,
       "The catalog transmission was cancelled"},
      {"the file disappears", "", "SendCatalog",
       [](CatalogFixture& f) {
         // Moved away when the file's transfer starts, so reading it fails. It is moved back after
         // the first pass.
         std::filesystem::rename(f.catalog_out + "/a.txt", f.home.File("away"));
       },
       "Cannot read the catalog file"},
      {"the file grows while it is sent", "", "Block a.txt 1/3",
       [](CatalogFixture& f) {
         // Appending after the first block changes the file while it is being sent, which must end
         // the transfer with an error.
         std::ofstream(f.catalog_out + "/a.txt", std::ios::app) << "MORE ROWS\r\n";
       },
       "The catalog file"},
      {"the first block is refused", "", "FilterCompletion",
       [](CatalogFixture& f) {
         f.sim.SetFaults({{"Page", kCatalogs}, {"EC", "7"}, {"ED", "Catalog refused"}});
       },
       "Error Sending Catalog\r\nCatalog refused"},
      {"the connection drops at block 3", "", "Block a.txt 2/3",
       [](CatalogFixture& f) {
         f.sim.SetFaults({{"Page", kCatalogs}, {"Drop", "1"}});
       },
       "Error Sending Catalog\r\nError Connecting to Server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(catalog_out + "/a.txt", text);
    sim.ClearFaults();
    auto log = std::make_shared<CatalogLog>();
    log->cancel_at = c.cancel_at;
    bool faulted = false;
    log->on_line = [&](const std::string& line) {
      // faulted makes each fault happen once, at the first line that starts with the trigger.
      if (c.fault && !faulted && line.rfind(c.trigger, 0) == 0) {
        faulted = true;
        c.fault(*this);
      }
    };
    CFileTransfer transfer;
    transfer.SetEventHandler(log);
    transfer.SendCatalogs();
    Pump(transfer);
    // Faults are cleared before the retry, so the second pass runs against a simulator that
    // answers normally.
    sim.ClearFaults();
    if (c.error.empty()) {
      EXPECT_EQ(log->lines, std::vector<std::string>{"Transmission"});
    } else {
      ASSERT_FALSE(log->lines.empty());
      EXPECT_EQ(log->lines.back().rfind("Error a.txt " + c.error, 0), 0u) << log->lines.back();
      EXPECT_EQ(log->Count("Error"), 1u);
    }
    EXPECT_EQ(log->Count("Sent"), 0u);
    EXPECT_EQ(log->Count("End"), 0u);
    if (Exists(home.File("away")))
      std::filesystem::rename(home.File("away"), catalog_out + "/a.txt");
    ASSERT_TRUE(Exists(catalog_out + "/a.txt")) << "the file stays in the outbound folder";

    // The next pass sends it again, from its first block.
    const std::string now = ReadFileBytes(catalog_out + "/a.txt");
    log->lines.clear();
    log->on_line = nullptr;
    transfer.SendCatalogs();
    Pump(transfer);
    EXPECT_EQ(log->lines.front(), "Transmission");
    EXPECT_EQ(log->Count("Block a.txt 1/"), 1u);
    EXPECT_EQ(log->lines.back(), "End");
    EXPECT_FALSE(Exists(catalog_out + "/a.txt"));
    auto catalogs = sim.ReceivedCatalogs();
    ASSERT_FALSE(catalogs.empty());
    EXPECT_TRUE(catalogs.back().complete);
    EXPECT_TRUE(sim.ReceivedCatalogContent(catalogs.back().token) == Filtered(now, "\r\n"));
    for (std::size_t i = 0; i + 1 < catalogs.size(); ++i)
      EXPECT_NE(catalogs[i].token, catalogs.back().token) << "a new attempt, a new token";
    // A successful pass archives a.txt into history. Removing it keeps every case starting from
    // the same folders.
    std::filesystem::remove(catalog_history + "/a.txt");
  }
}

TEST_F(CatalogFixture, ABusyTransmissionLeavesNewFilesForItsNextPass) {
  Write(catalog_out + "/a.txt", "A\r\n");
  auto log = std::make_shared<CatalogLog>();
  log->cancel_at = "Sent a.txt";  // not read: the file has left the folder
  CFileTransfer transfer;
  transfer.SetEventHandler(log);
  transfer.SendCatalogs();
  Write(catalog_out + "/b.txt", "B\r\n");
  // A second call while busy starts nothing new. b.txt is picked up by the running transmission,
  // which gives one Transmission, two Sent and one End.
  transfer.SendCatalogs();  // busy with a.txt: b.txt waits
  EXPECT_EQ(log->Count("SendCatalog"), 1u);
  Pump(transfer);
  EXPECT_EQ(log->Count("Sent"), 2u);
  EXPECT_EQ(log->Count("Transmission"), 1u);
  EXPECT_EQ(log->lines.back(), "End");
  EXPECT_EQ(log->Count("End"), 1u);
  auto joined = Joined();
  EXPECT_EQ(joined["a.txt"], "A\r\n");
  EXPECT_EQ(joined["b.txt"], "B\r\n");
}

TEST_F(CatalogFixture, TheComponentIsCreatedByItsIdentifier) {
  auto component = CreateObjectAs<CCatalog>(CCatalog::kProgId);
  auto callback = CreateObjectAs<CCatalogCallback>(CCatalogCallback::kProgId);
  ASSERT_TRUE(component && callback);
  // Creation by identifier must work for both objects. SendFile with a null callback fails with
  // kObjectNotSet.
  EXPECT_EQ(ErrorOf([&] { component->SendFile("x", 1, "2", nullptr); }).number(), kObjectNotSet);
}

TEST_F(CatalogFixture, TheSimulatorJoinsBlocksInOrderAndEachOnce) {
  const std::string token = NewUuid();
  // Builds one block post. Offset must equal the bytes joined so far, and Length the decoded
  // length of the base64 payload. `of` replaces the token to simulate a catalog that was never
  // started.
  auto block = [&](long number, long offset, const std::string& base64, long length,
                   const std::string& of = "") {
    return "<CatalogBlock Token=\"" + (of.empty() ? token : of) +
           "\" DocID=\"7\" FileName=\"f.txt\" RowDelimiter=\"2\" Block=\"" +
           std::to_string(number) + "\" BlockTotal=\"3\" Offset=\"" + std::to_string(offset) +
           "\" Length=\"" + std::to_string(length) + "\" Size=\"9\">" + base64 + "</CatalogBlock>";
  };
  CFileTransfer transfer;
  std::string error;
  auto post = [&](const std::string& body) {
    return transfer.PostRequest(CFileTransfer::kCatalogPage, body, error);
  };
  // Posts straight to the catalog page, without CFileTransfer's queue, to test the simulator's own
  // checks.
  EXPECT_FALSE(post(block(2, 0, "QUJD", 3, NewUuid()))) << "a block of an unknown catalog";
  EXPECT_TRUE(post(block(1, 0, "QUJD", 3)));  // "ABC"
  EXPECT_TRUE(post(block(1, 0, "QUJD", 3))) << "the same block again is taken";
  EXPECT_FALSE(post(block(3, 3, "R0hJ", 3))) << "a block out of order";
  EXPECT_FALSE(post(block(2, 3, "REVG", 4))) << "a length that is not the bytes'";
  // Block 1 joined 3 bytes, so block 2 must start at offset 3 and block 3 at 6.
  EXPECT_FALSE(post(block(2, 2, "REVG", 3))) << "an offset that is not the bytes joined";
  EXPECT_TRUE(post(block(2, 3, "REVG", 3)));  // "DEF"
  auto catalogs = sim.ReceivedCatalogs();
  ASSERT_EQ(catalogs.size(), 1u);
  EXPECT_FALSE(catalogs[0].complete);
  EXPECT_TRUE(post(block(3, 6, "R0hJ", 3)));  // "GHI"
  catalogs = sim.ReceivedCatalogs();
  ASSERT_EQ(catalogs.size(), 1u);
  EXPECT_TRUE(catalogs[0].complete);
  EXPECT_EQ(catalogs[0].blocks, 3);
  EXPECT_EQ(sim.ReceivedCatalogContent(token), "ABCDEFGHI");
  // A token holding path parts is refused.
  EXPECT_FALSE(post("<CatalogBlock Token=\"../../x\" Block=\"1\" BlockTotal=\"1\"/>"));
}
