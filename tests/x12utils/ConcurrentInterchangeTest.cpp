#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include "DemoProfile.h"
#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "platform/AutomationError.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::platform;
using namespace halcyra::x12utils;
namespace demodata = halcyra::demodata;

namespace {

// A generated claims database with one batch, and a profile that gives the same
// control number, date and time on every build.
struct Source {
  m837Data::InterchangeProfile profile;
  long batch = 0;
};

Source Generate(const TempFolder& folder, const std::string& name, std::uint64_t seed) {
  const std::string path = folder.File(name);
  const auto summary = demodata::GenerateDemoDatabase(path, {seed, 100, 100});
  Source source;
  source.batch = summary.batch_ids.at(0);
  source.profile = DemoProfile(summary, path, "000000077");
  source.profile.Now = [] { return database::DateTime{2026, 12, 16, 9, 5, 42}; };
  return source;
}

// The interchange's XML text, or the error that stopped it (a thread must not
// throw).
std::string Build(const Source& source) {
  try {
    m837Data::InterchangeContext context;
    mCreateFileFunctions::CreateX12Document(context.Document, "harbor01");
    std::string control_number;
    return m837Data::BuildInterchange(context, source.profile, source.batch, control_number).Xml();
  } catch (const std::exception& error) {
    return std::string("error: ") + error.what();
  }
}

}  // namespace

// Each interchange keeps its state in its own context: built on two threads at once,
// over two databases or both over the same one, while another transmission of the
// process reloads the catalogue and sets the process-wide names, every document has
// the bytes it has when the interchanges are built one after the other.
TEST(ConcurrentInterchanges, TwoThreadsGiveTheBytesOfOneAfterTheOther) {
  TempFolder folder;
  SetProcessAppName("Medora");
  SetProcessAppVersion("7.2");
  mX12Utils::LoadFieldCatalogue();
  const Source a = Generate(folder, "a.db", 11);
  const Source b = Generate(folder, "b.db", 12);
  const std::string alone_a = Build(a);
  const std::string alone_b = Build(b);
  ASSERT_EQ(alone_a.rfind("<DATA ", 0), 0u) << alone_a.substr(0, 200);
  ASSERT_EQ(alone_b.rfind("<DATA ", 0), 0u) << alone_b.substr(0, 200);
  ASSERT_NE(alone_a, alone_b);

  struct Case {
    const char* name;
    const Source& first;
    const std::string& first_alone;
    const Source& second;
    const std::string& second_alone;
  } cases[] = {
      {"two databases", a, alone_a, b, alone_b},
      {"one database", a, alone_a, a, alone_a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 3; ++round) {
      std::string first;
      std::string second;
      std::latch start(3);
      {
        std::jthread one([&] {
          start.arrive_and_wait();
          first = Build(c.first);
        });
        std::jthread two([&] {
          start.arrive_and_wait();
          second = Build(c.second);
        });
        start.arrive_and_wait();
        for (int i = 0; i < 20; ++i) {
          mX12Utils::LoadFieldCatalogue();
          SetProcessAppName("Medora");
          EXPECT_EQ(AppInfo().AppVersion, "7.2");
        }
      }
      EXPECT_TRUE(first == c.first_alone) << first.substr(0, 300);
      EXPECT_TRUE(second == c.second_alone) << second.substr(0, 300);
    }
  }
}
