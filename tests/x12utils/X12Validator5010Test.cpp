#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PlantedFaults.h"
#include "SoundInterchange5010.h"
#include "x12utils/X12Validator.h"

using namespace halcyra::x12utils;

namespace {

using halcyra::testing::PlantedFault;
using halcyra::testing::Replace;
using halcyra::testing::SoundInterchange5010;

std::string Lines(const std::vector<X12Problem>& problems) {
  std::string lines;
  for (const X12Problem& problem : problems) lines += problem.Line() + "\n";
  return lines;
}

std::string Problems(const PlantedFault& fault) {
  return Lines(ValidateX12(halcyra::testing::Planted(fault, SoundInterchange5010())));
}

// Two replacements at once.
std::function<void(std::string&)> Both(std::function<void(std::string&)> first,
                                       std::function<void(std::string&)> second) {
  return [first, second](std::string& text) {
    first(text);
    second(text);
  };
}

}  // namespace

// GS08 005010X222A1 picks the 005010 table: its envelope (ISA11 a repetition
// separator, ST03, no REF*87), its pay-to loop and its CLM05 composite all pass.
TEST(X12Validator5010, SoundInterchangePasses) {
  EXPECT_EQ(Lines(ValidateX12(SoundInterchange5010())), "");
}

// What a payer refuses in 005010 but 004010 allowed, and the checks both share: each
// fault planted alone gives one line that names it.
TEST(X12Validator5010, FindsEachPlantedFault) {
  const std::vector<PlantedFault> cases = {
      {"a PO box as the billing provider's street", Replace("N3*1 MAIN ST~", "N3*P.O. Box 12~"),
       "loop 2010AA, N3 (11), N301: 'P.O. Box 12' is a post office or lock box"},
      {"a lock box on the second address line", Replace("N3*1 MAIN ST~", "N3*1 MAIN ST*LOCKBOX 7~"),
       "loop 2010AA, N3 (11), N302: 'LOCKBOX 7' is a post office or lock box"},
      {"a five-digit billing ZIP", Replace("ME*041014321~", "ME*04101~"),
       "loop 2010AA, N4 (12), N403: '04101' has 5 digits; this address needs its nine-digit ZIP"},
      {"a five-digit service facility ZIP", Replace("ME*041015555~", "ME*04101~"),
       "claim PCN1, loop 2310C, N4 (35), N403: '04101' has 5 digits"},
      {"an ICD-9 qualifier on a 2020 claim",
       Both(Replace("HI*ABK:J069~", "HI*BK:4659~"),
            Replace("DTP*472*D8*20261105", "DTP*472*D8*20200305")),
       "claim PCN2, loop 2300, HI (68), HI01-1: 'BK' is an ICD-9 qualifier, but the claim has a "
       "service on 20200305, on or after 20151001"},
      {"an ICD-10 qualifier on a claim before ICD-10",
       Replace("DTP*472*D8*20261105", "DTP*472*D8*20150930"),
       "claim PCN2, loop 2300, HI (68), HI01-1: 'ABK' is an ICD-10 qualifier, but every service "
       "of the claim is before 20151001"},
      {"an ICD-10 code with its dot", Replace("ABF:E119", "ABF:E11.9"),
       "claim PCN1, loop 2300, HI (30), HI02-2: 'E11.9' is not an ICD-10 code"},
      {"an ICD-9 code under ICD-10's qualifier", Replace("ABK:I10", "ABK:4019"),
       "HI01-2: '4019' is not an ICD-10 code"},
      {"an ICD-10 code too long", Replace("ABK:I10", "ABK:S72001AX"),
       "HI01-2: 'S72001AX' is not an ICD-10 code"},
      {"code sets mixed in one HI", Replace("ABF:E119", "BF:25000"),
       "HI02-1: 'BF' does not go with HI01-1 'ABK' (expected ABF)"},
      {"no diagnosis among the HI uses", Replace("HI*ABK:J069~", "HI*BG:01~"),
       "claim PCN2, loop 2300, HI: Health Care Diagnosis Code (HI*ABK, or HI*BK before ICD-10) "
       "is required but missing"},
      {"a missing SBR09", Replace("SBR*S*18*GRP-9******CI~", "SBR*S*18*GRP-9~"),
       "loop 2000B, SBR (19), SBR09: is required but missing"},
      {"a missing SBR09 of another payer", Replace("SBR*P*18*GRP-1******CI~", "SBR*P*18*GRP-1~"),
       "claim PCN1, loop 2320, SBR (36), SBR09: is required but missing"},
      {"SBR09 self-pay, which 005010 dropped", Replace("GRP-2******BL~", "GRP-2******09~"),
       "SBR09: '09' is not one of the codes"},
      {"a CLM05-3 outside its code list", Replace("CLM*PCN1*150***11:B:1*", "CLM*PCN1*150***11:B:5*"),
       "claim PCN1, loop 2300, CLM (25), CLM05-3: '5' is not one of the codes 1, 6, 7 or 8"},
      {"CLM05-2 not B", Replace("CLM*PCN1*150***11:B:1*", "CLM*PCN1*150***11::1*"),
       "CLM05-2: is required but missing"},
      {"ST03 missing", Replace("ST*837*0001*005010X222A1~", "ST*837*0001~"),
       "loop ST, ST (3), ST03: is required but missing"},
      {"004010's REF*87 in an 005010 transaction", Replace("CH~\nNM1*41", "CH~\nREF*87*004010X098A1~\nNM1*41"),
       "REF*87 has no place"},
      {"an 004010 ISA12", Replace("*^*00501*", "*U*00401*"),
       "ISA12: '00401' is not one of the codes 00501"},
      {"a pay-to address without its street", Replace("N3*PO BOX 100~\n", ""),
       "loop 2010AB, N3: Pay-to Address Name Address is required but missing"},
      {"the billing provider's tax ID missing", Replace("REF*EI*123456789~\n", ""),
       "loop 2010AA, REF: Billing Provider Tax Identification is required but missing"},
      {"a billing provider without an NPI", Replace("*XX*1234567893~\nN3", "*XX~\nN3"),
       "loop 2010AA, NM1 (10), NM109: is required but missing"},
      // The checks 004010 has apply to 005010 alike.
      {"claim balance", Replace("CLM*PCN1*150", "CLM*PCN1*160"),
       "CLM02: is 160.00, but the lines' charges (SV102) add up to 150.00"},
      {"other payer's paid amount", Replace("AMT*D*80", "AMT*D*90"),
       "AMT02: other payer 99999 paid 90.00 (AMT*D), but its line adjudications (SVD02) add up "
       "to 80.00"},
      {"NPI check digit", Replace("XX*9876543213~\nPRV", "XX*9876543210~\nPRV"), "not an NPI"},
      {"a date that is no date", Replace("DTP*431*D8*20261101", "DTP*431*D8*20261131"),
       "DTP03: '20261131' is not a date"},
      {"a future service date", Replace("DTP*472*D8*20261105", "DTP*472*D8*20270105"),
       "after the interchange date"},
      {"a diagnosis pointer to nothing", Replace("SV1*HC:99212*75*UN*1***1~", "SV1*HC:99212*75*UN*1***2~"),
       "SV107-1: diagnosis pointer 2"},
  };
  for (const PlantedFault& fault : cases) {
    SCOPED_TRACE(fault.family);
    const std::string lines = Problems(fault);
    EXPECT_NE(lines.find(fault.reported), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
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
