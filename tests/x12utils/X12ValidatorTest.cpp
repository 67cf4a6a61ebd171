#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DemoProfile.h"
#include "PlantedFaults.h"
#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "x12utils/X12Validator.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::demodata;
using namespace halcyra::x12utils;

namespace {

using halcyra::testing::FrontEndFaults;
using halcyra::testing::PlantedFault;
using halcyra::testing::Replace;

std::string Interchange() {
  return halcyra::testing::SoundInterchange();
}

std::string Lines(const std::vector<X12Problem>& problems) {
  std::string lines;
  for (const X12Problem& problem : problems) lines += problem.Line() + "\n";
  return lines;
}

}  // namespace

TEST(X12Validator, SoundInterchangePasses) {
  EXPECT_EQ(Lines(ValidateX12(Interchange())), "");
}

// One planted fault per rule family: what the one problem line says.
TEST(X12Validator, FindsEachPlantedFault) {
  std::vector<PlantedFault> cases = {
      {"ISA width", Replace("*ZZ*12345          *", "*ZZ*12345 *"), "loop ISA, ISA (1), ISA06"},
      {"number", Replace("CLM*PCN1*150*", "CLM*PCN1*1X0*"),
       "claim PCN1, loop 2300, CLM (21), CLM02: '1X0' is not a number"},
      {"date", Replace("DTP*431*D8*20261101", "DTP*431*D8*20261131"),
       "DTP03: '20261131' is not a date"},
      {"code list", Replace("SBR*S*18", "SBR*Q*18"),
       "loop 2000B, SBR (15), SBR01: 'Q' is not one of the codes P, S or T"},
      {"code list of a loop", Replace("SBR*P*01*GRP-1**C1", "SBR*P*01*GRP-1**12"),
       "loop 2320, SBR (25), SBR05: '12' is not one of"},
      {"element length", Replace("N4*PORTLAND*ME*04102", "N4*PORTLAND*MEE*04102"),
       "N402: 'MEE' is 3 characters long, not 2"},
      {"character set", Replace("BROWN*ALICE****MI*ACM500~\nN3", "BROWN*ALI^CE****MI*ACM500~\nN3"),
       "NM104: holds a character outside"},
      {"required element", Replace("CLM*PCN1*150***11::1*Y*A", "CLM*PCN1*150***11::1*Y*"),
       "CLM07: is required but missing"},
      {"element not used", Replace("ACME HEALTH*****PI", "ACME HEALTH*JOE****PI"),
       "NM104: 'JOE' is sent, but Payer Name does not use the element"},
      {"key element empty", Replace("NM1*PR*2*ACME", "NM1**2*ACME"),
       "its NM101, which tells what the segment is, is empty"},
      {"required segment", Replace("N3*1 MAIN ST~\n", ""),
       "loop 2010AA, N3: Billing Provider Address is required but missing"},
      {"required segment of a line", Replace("DTP*472*D8*20261102~\nSVD*99999*80", "SVD*99999*80"),
       "claim PCN1, loop 2400, DTP: Service Date is required but missing"},
      {"repeats", Replace("DTP*431*D8*20261101~", "DTP*431*D8*20261101~\nDTP*431*D8*20261101~"),
       "DTP (23): repeats; loop 2300 allows Onset of Current Illness/Symptom once"},
      {"syntax note", Replace("NM1*PR*2*ACME HEALTH*****PI*60054", "NM1*PR*2*ACME HEALTH*****PI"),
       "NM109: is required but missing"},
      {"HL number", Replace("HL*2*1*22*0", "HL*3*1*22*0"), "HL01: is 3, not 2"},
      {"HL parent", Replace("HL*2*1*22*0", "HL*2*5*22*0"), "HL02: '5' names no earlier HL"},
      {"HL child code", Replace("HL*1**20*1", "HL*1**20*0"), "HL04: '0' is not one of the codes 1"},
      {"LX number", Replace("LX*2~", "LX*3~"), "LX01: is 3, not 2"},
      {"diagnosis pointer", Replace("***2~", "***3~"), "SV107-1: diagnosis pointer 3"},
      {"claim balance", Replace("CLM*PCN1*150", "CLM*PCN1*160"),
       "CLM02: is 160.00, but the lines' charges (SV102) add up to 150.00"},
      {"other payer's paid amount", Replace("AMT*D*80", "AMT*D*90"),
       "AMT02: other payer 99999 paid 90.00 (AMT*D), but its line adjudications (SVD02) add up "
       "to 80.00"},
      {"line adjudication balance", Replace("CAS*CO*45*20", "CAS*CO*45*25"),
       "SVD02: the line's charge 100.00 less its adjustments (CAS) 25.00 is not the paid "
       "amount 80.00"},
      {"segment count", Replace("SE*41", "SE*40"),
       "SE01: says 40 segments, the transaction set has 41", false},
      {"control numbers", Replace("IEA*1*000000123", "IEA*1*000000124"), "IEA02: is not ISA13"},
      {"NPI check digit", Replace("XX*1234567893", "XX*1234567890"), "not an NPI"},
      {"phone digits", Replace("TE*2075550100", "TE*555-0100"), "not a ten-digit phone number"},
      {"accident date", Replace("Y*A*Y*Y*B~", "Y*A*Y*Y*B*OA~"),
       "loop 2300, DTP: Accident is required when the claim is related to an accident (CLM11 AA "
       "or OA) but missing"},
      {"auto accident state", Replace("Y*A*Y*Y*B~", "Y*A*Y*Y*B*AA~\nDTP*439*D8*20261101~"),
       "CLM11-4: is required when the claim is related to an auto accident (CLM11 AA) but "
       "missing"},
      {"future service date", Replace("DTP*472*D8*20261102~\nPS1", "DTP*472*D8*20270102~\nPS1"),
       "after the interchange date"},
      {"date by its format", Replace("DTP*431*D8*20261101", "DTP*431*D8*20261101-20261102"),
       "DTP03: '20261101-20261102' is not a date of format D8"},
      {"unknown segment", Replace("AMT*NE*50~", "AMT*NE*50~\nZZZ*1~"), "'ZZZ' is not a segment"},
      {"ambulance", Replace("***11::1*", "***41::1*"),
       "CR1: Ambulance Transport Information is required when the claim is for ambulance "
       "services (CLM05-1 41 or 42) but missing"},
  };
  for (const PlantedFault& fault : cases) {
    SCOPED_TRACE(fault.family);
    const std::string lines = Lines(ValidateX12(halcyra::testing::Planted(fault)));
    EXPECT_NE(lines.find(fault.reported), std::string::npos) << lines;
  }
  // The faults a front end rejects that used to pass: each is one clear line.
  for (const PlantedFault& fault : FrontEndFaults()) {
    SCOPED_TRACE(fault.family);
    const std::string lines = Lines(ValidateX12(halcyra::testing::Planted(fault)));
    EXPECT_NE(lines.find(fault.reported), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  }
}

TEST(X12Validator, TextThatIsNoInterchange) {
  for (const char* text : {"", "GS*HC~", "ISA*00*short~"}) {
    const auto problems = ValidateX12(text);
    ASSERT_FALSE(problems.empty()) << text;
    EXPECT_EQ(problems.front().loop, "ISA");
  }
  // Cut off after the claim: no SE, GE or IEA.
  const std::string text = Interchange();
  const std::string lines = Lines(ValidateX12(text.substr(0, text.find("\nSE*") + 1)));
  EXPECT_EQ(lines,
            "loop ST, SE: Transaction Set Trailer is required but missing\n"
            "loop GS, GE: Functional Group Trailer is required but missing\n"
            "loop ISA, IEA: Interchange Control Trailer is required but missing\n");
}

namespace {

// Every batch of a generated database, built and checked; the problem lines.
std::string DemoProblems(const DemoDataOptions& options) {
  TempFolder folder;
  const std::string path = folder.File("claims.db");
  const DemoDataSummary summary = GenerateDemoDatabase(path, options);
  const m837Data::InterchangeProfile profile = DemoProfile(summary, path, "000000001");
  mX12Utils::LoadFieldCatalogue();
  std::string lines;
  for (const int batch : summary.batch_ids) {
    m837Data::InterchangeContext context;
    mCreateFileFunctions::CreateX12Document(context.Document, "demo");
    std::string control_number;
    const auto& document = m837Data::BuildInterchange(context, profile, batch, control_number);
    const std::vector<X12Problem> problems = ValidateX12(document);
    // The document's text is checked as it is written, a piece at a time: the same
    // problems as in the whole text.
    EXPECT_EQ(Lines(problems), Lines(ValidateX12(document.X12Text())));
    for (const X12Problem& problem : problems)
      lines += "batch " + std::to_string(batch) + ": " + problem.Line() + "\n";
  }
  return lines;
}

}  // namespace

// The demo database is what a sound practice sends: nothing for a payer to reject.
TEST(X12Validator, GeneratedDemoDataPasses) {
  for (const std::uint64_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE(seed);
    DemoDataOptions options;
    options.seed = seed;
    options.claims = 300;
    options.claims_per_batch = 150;
    const std::string problems = DemoProblems(options);
    EXPECT_EQ(problems.substr(0, 4000), "");
  }
}

// The shapes that are wrong on purpose are found.
TEST(X12Validator, InvalidDemoShapesAreFound) {
  DemoDataOptions options;
  options.seed = 7;
  options.claims = 300;
  options.claims_per_batch = 300;
  options.invalid_shapes = true;
  const std::string problems = DemoProblems(options);
  EXPECT_NE(problems.find("LX01"), std::string::npos) << problems.substr(0, 4000);
}
