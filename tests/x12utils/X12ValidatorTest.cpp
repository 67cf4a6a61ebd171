#include <gtest/gtest.h>

#include <string>

#include "DemoProfile.h"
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

// A small interchange that passes: one claim of two lines billed to the secondary
// payer, with the primary payer's adjudication. SE01 is counted here.
std::string Interchange() {
  const std::string transaction =
      "ST*837*0001~\n"
      "BHT*0019*00*0001*20261216*0905*CH~\n"
      "REF*87*004010X098A1~\n"
      "NM1*41*2*HARBOR CLINIC*****46*12345~\n"
      "PER*IC*JANE SMITH*TE*2075550100~\n"
      "NM1*40*2*CLEARINGHOUSE*****46*870123456~\n"
      "HL*1**20*1~\n"
      "NM1*85*2*HARBOR CLINIC*****XX*1234567893~\n"
      "N3*1 MAIN ST~\n"
      "N4*PORTLAND*ME*04101~\n"
      "REF*EI*123456789~\n"
      "HL*2*1*22*0~\n"
      "SBR*S*18*GRP-9******CI~\n"
      "NM1*IL*1*BROWN*ALICE****MI*ACM500~\n"
      "N3*5 OCEAN AVE~\n"
      "N4*PORTLAND*ME*04102~\n"
      "DMG*D8*19700304*F~\n"
      "NM1*PR*2*ACME HEALTH*****PI*60054~\n"
      "CLM*PCN1*150***11::1*Y*A*Y*Y*B~\n"
      "DTP*431*D8*20261101~\n"
      "HI*BK:4019*BF:25000~\n"
      "SBR*P*01*GRP-1******CI~\n"
      "AMT*D*80~\n"
      "OI***Y*B**Y~\n"
      "NM1*IL*1*BROWN*ALICE****MI*ACM500~\n"
      "NM1*PR*2*OTHER PAYER*****PI*99999~\n"
      "LX*1~\n"
      "SV1*HC:99213*100*UN*1***1:2~\n"
      "DTP*472*D8*20261102~\n"
      "SVD*99999*80*HC:99213**1~\n"
      "CAS*CO*45*20~\n"
      "DTP*573*D8*20261110~\n"
      "LX*2~\n"
      "SV1*HC:99214*50*UN*1***2~\n"
      "DTP*472*D8*20261102~\n"
      "SVD*99999*0*HC:99214**1~\n"
      "CAS*CO*45*50~\n"
      "DTP*573*D8*20261110~\n";
  std::size_t segments = 1;  // SE
  for (const char c : transaction) segments += c == '~';
  return "ISA*00*          *00*          *ZZ*12345          *ZZ*870123456      "
         "*261216*0905*U*00401*000000123*1*P*:~\n"
         "GS*HC*HARBORAPP*870123456*20261216*0905*123*X*004010X098A1~\n" +
         transaction + "SE*" + std::to_string(segments) + "*0001~\nGE*1*123~\nIEA*1*000000123~\n";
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

// One planted fault per rule family: the text replaced, and what the problem line says.
TEST(X12Validator, FindsEachPlantedFault) {
  const struct {
    const char* family;
    const char* from;
    const char* to;
    const char* reported;
  } cases[] = {
      {"ISA width", "*ZZ*12345          *", "*ZZ*12345 *", "loop ISA, ISA (1), ISA06"},
      {"number", "CLM*PCN1*150*", "CLM*PCN1*1X0*", "claim PCN1, loop 2300, CLM (21), CLM02"},
      {"date", "DTP*431*D8*20261101", "DTP*431*D8*20261131", "DTP03: '20261131' is not a date"},
      {"code list", "SBR*S*18", "SBR*Q*18", "loop 2000B, SBR (15), SBR01: 'Q' is not one of"},
      {"code list of a loop", "SBR*P*01*GRP-1******CI", "SBR*P*01*GRP-1**12****CI",
       "loop 2320, SBR (24), SBR05"},
      {"element length", "N4*PORTLAND*ME*04102", "N4*PORTLAND*MEE*04102", "N402: 'MEE' is 3"},
      {"character set", "BROWN*ALICE****MI*ACM500~\nN3", "BROWN*ALI^CE****MI*ACM500~\nN3",
       "NM104: holds a character outside"},
      {"required element", "NM1*PR*2*ACME", "NM1**2*ACME", "NM101: is required"},
      {"required segment", "N3*1 MAIN ST~\n", "", "loop 2010AA"},
      {"required segment of a line", "DTP*472*D8*20261102~\nSVD*99999*80", "SVD*99999*80",
       "loop 2400"},
      {"HL number", "HL*2*1*22*0", "HL*3*1*22*0", "HL01: is 3, not 2"},
      {"HL parent", "HL*2*1*22*0", "HL*2*5*22*0", "HL02: '5' names no earlier HL"},
      {"HL child code", "HL*1**20*1", "HL*1**20*0", "HL04 says 0"},
      {"LX number", "LX*2~", "LX*3~", "LX01: is 3, not 2"},
      {"diagnosis pointer", "***2~", "***3~", "SV107-1: diagnosis pointer 3"},
      {"claim balance", "CLM*PCN1*150", "CLM*PCN1*160", "CLM02 is not the sum"},
      {"other payer's paid amount", "AMT*D*80", "AMT*D*90", "AMT*D"},
      {"line adjudication balance", "CAS*CO*45*20", "CAS*CO*45*25", "SVD02"},
      {"segment count", "REF*EI*123456789~\n", "",
       "SE01: says 39 segments, the transaction set has 38"},
      {"control numbers", "IEA*1*000000123", "IEA*1*000000124", "IEA02: is not ISA13"},
      {"NPI check digit", "XX*1234567893", "XX*1234567890", "not an NPI"},
      {"phone digits", "TE*2075550100", "TE*555-0100", "not a ten-digit phone number"},
      {"accident date", "Y*A*Y*Y*B~", "Y*A*Y*Y*B*AA~", "needs the accident date"},
      {"future service date", "DTP*472*D8*20261102~\nSVD*99999*0",
       "DTP*472*D8*20270102~\nSVD*99999*0", "after the interchange date"},
      {"pairing", "DMG*D8*19700304*F", "DMG*D8**F", "DMG01: the date qualifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    std::string text = Interchange();
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    const std::string lines = Lines(ValidateX12(text));
    EXPECT_NE(lines.find(c.reported), std::string::npos) << lines;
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
  const std::string lines = Lines(ValidateX12(text.substr(0, text.find("SE*"))));
  EXPECT_NE(lines.find("no SE"), std::string::npos) << lines;
  EXPECT_NE(lines.find("does not end with IEA"), std::string::npos) << lines;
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
