#include <gtest/gtest.h>

#include <string>

#include "DemoProfile.h"
#include "InterchangeBytes.h"
#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/m837Data.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra;
using namespace halcyra::x12utils;

namespace {

struct GeneratedBatch {
  const char* name;
  std::uint64_t seed;
  int claims;
  bool invalid_shapes;
  // The document's XML text and its X12 text as the builder wrote them before the
  // builder was reworked for speed: size and fingerprint of each.
  std::size_t xml_size;
  const char* xml_fingerprint;
  std::size_t x12_size;
  const char* x12_fingerprint;
};

// Generated batches cover every loop shape the demo data makes (escaped values,
// accents, delimiters, other payers, DMERC lines, ...), so their bytes pin the whole
// builder: a rework must not change one byte of what is queued or shown.
const GeneratedBatch kBatches[] = {
    {"seed 7, 300 claims", 7, 300, false, 1121708, "2343c77f85d1de28", 381973, "451476443328b3b0"},
    {"seed 11, 120 claims with invalid shapes", 11, 120, true, 483632, "ce4c05baefbd7f06", 164755,
     "1168bb4bc5d7dc61"},
};

}  // namespace

TEST(InterchangeBytes, GeneratedBatchesKeepTheirBytes) {
  for (const GeneratedBatch& batch : kBatches) {
    SCOPED_TRACE(batch.name);
    TempFolder folder;
    const std::string path = folder.File("claims.db");
    demodata::DemoDataOptions options;
    options.seed = batch.seed;
    options.claims = batch.claims;
    options.claims_per_batch = batch.claims;
    options.today = 20261216;
    options.invalid_shapes = batch.invalid_shapes;
    const demodata::DemoDataSummary summary = demodata::GenerateDemoDatabase(path, options);
    ASSERT_EQ(summary.batch_ids.size(), 1u);

    m837Data::InterchangeProfile profile = DemoProfile(summary, path, "000004711");
    profile.Now = [] { return platform::database::DateTime{2026, 12, 16, 9, 5, 42}; };

    mX12Utils::LoadFieldCatalogue();
    // On one thread, and with the claims shared out among two and three.
    for (const int threads : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " thread(s)");
      profile.Threads = threads;
      m837Data::InterchangeContext context;
      context.Document.Create("demo", "halcyralink", "1.0.0", "2.6.1.0");
      std::string control_number;
      const X12SegmentDocument& document =
          m837Data::BuildInterchange(context, profile, summary.batch_ids[0], control_number);
      const std::string xml = document.Xml();
      const std::string x12 = X12TextFromDocument(document);
      EXPECT_EQ(xml.size(), batch.xml_size);
      EXPECT_EQ(Fingerprint(xml), batch.xml_fingerprint);
      EXPECT_EQ(x12.size(), batch.x12_size);
      EXPECT_EQ(Fingerprint(x12), batch.x12_fingerprint);
      // The X12 text read back from the stored XML is the same text.
      EXPECT_EQ(X12TextFromXml(xml), x12);
    }
  }
}
