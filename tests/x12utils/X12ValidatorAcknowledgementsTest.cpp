#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "PlantedFaultsAcknowledgements.h"
#include "x12utils/X12Validator.h"

using namespace halcyra::x12utils;

namespace {

using halcyra::testing::PlantedFault;

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(HALCYRA_X12_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Lines(const std::vector<X12Problem>& problems) {
  std::string lines;
  for (const X12Problem& problem : problems) lines += problem.Line() + "\n";
  return lines;
}

struct Acknowledgement {
  const char* file;
  const char* checked_as;
  std::vector<PlantedFault> faults;
};

std::vector<Acknowledgement> Acknowledgements() {
  return {{"acknowledgement999.x12", "the 999 Implementation Acknowledgment guide 005010X231A1",
           halcyra::testing::Faults999()},
          {"acknowledgement277ca.x12", "the 277CA Claim Acknowledgment guide 005010X214",
           halcyra::testing::Faults277CA()}};
}

}  // namespace

// GS08 chooses each acknowledgement's guide, and the golden ones (answering the golden
// 5010 interchange) pass it.
TEST(X12ValidatorAcknowledgements, GoldenAcknowledgementsPassTheirGuides) {
  for (const Acknowledgement& acknowledgement : Acknowledgements()) {
    SCOPED_TRACE(acknowledgement.file);
    const std::string text = Golden(acknowledgement.file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(CheckedAs(text), acknowledgement.checked_as);
    EXPECT_EQ(Lines(ValidateX12(text)), "");
  }
}

// Each fault planted alone gives a line naming its segment, position and element, and
// no other line unless it is a consequence.
TEST(X12ValidatorAcknowledgements, FindsEachPlantedFault) {
  for (const Acknowledgement& acknowledgement : Acknowledgements()) {
    const std::string sound = Golden(acknowledgement.file);
    for (const PlantedFault& fault : acknowledgement.faults) {
      SCOPED_TRACE(std::string(acknowledgement.file) + ": " + fault.family);
      const std::string lines = Lines(ValidateX12(halcyra::testing::Planted(fault, sound)));
      EXPECT_NE(lines.find(fault.reported), std::string::npos) << lines;
      EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), fault.lines) << lines;
    }
  }
}

// A GS08 naming no guide the validator knows is checked as the 004010 837, and what a
// person is told says so: the flood of problems that follows is explained.
TEST(X12ValidatorAcknowledgements, AnUnknownGuideIsNamedAsSuch) {
  std::string text = Golden("acknowledgement999.x12");
  text.replace(text.find("*X*005010X231A1~"), 16, "*X*004010X231~");
  EXPECT_EQ(CheckedAs(text),
            "the 837 Professional guide 004010X098A1 (GS08 '004010X231' names no guide this "
            "validator knows)");
  EXPECT_FALSE(ValidateX12(text).empty());
  EXPECT_EQ(CheckedAs("not X12"), "");
}
