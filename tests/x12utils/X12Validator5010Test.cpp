#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PlantedFaults.h"
#include "PlantedFaults5010.h"
#include "x12utils/X12Validator.h"

using namespace halcyra::x12utils;

namespace {

using halcyra::testing::Faults5010;
using halcyra::testing::PlantedFault;
using halcyra::testing::SoundInterchange5010;

std::string Lines(const std::vector<X12Problem>& problems) {
  std::string lines;
  for (const X12Problem& problem : problems) lines += problem.Line() + "\n";
  return lines;
}

std::string Problems(const PlantedFault& fault) {
  return Lines(ValidateX12(halcyra::testing::Planted(fault, SoundInterchange5010())));
}

}  // namespace

// GS08 005010X222A1 picks the 005010 table: its envelope (ISA11 a repetition
// separator, ST03, no REF*87), its pay-to loop and its CLM05 composite all pass.
TEST(X12Validator5010, SoundInterchangePasses) {
  EXPECT_EQ(Lines(ValidateX12(SoundInterchange5010())), "");
}

// What a payer refuses in 005010 but 004010 allowed, and the checks both share: each
// fault planted alone gives a line that names it, and no other unless it is a
// consequence.
TEST(X12Validator5010, FindsEachPlantedFault) {
  for (const PlantedFault& fault : Faults5010()) {
    SCOPED_TRACE(fault.family);
    const std::string lines = Problems(fault);
    EXPECT_NE(lines.find(fault.reported), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), fault.lines) << lines;
  }
}

// An unknown version is checked as 004010: the 005010 interchange then fails on what
// 005010 changed, and the 004010 text is unaffected by the second table.
TEST(X12Validator5010, VersionChoosesTheTable) {
  std::string unknown = SoundInterchange5010();
  unknown.replace(unknown.find("*X*005010X222A1~"), 16, "*X*005010X999A1~");
  const std::string lines = Lines(ValidateX12(unknown));
  EXPECT_NE(lines.find("ST03"), std::string::npos) << lines;
  EXPECT_EQ(Lines(ValidateX12(halcyra::testing::SoundInterchange())), "");
}
