#pragma once

#include <functional>
#include <string>
#include <vector>

// A small 837 Professional interchange that a payer's front end accepts, and the
// faults such a front end rejects, each planted into it alone.
namespace halcyra::testing {

// One claim of two lines for a subscriber who is the patient, billed to the secondary
// payer with the primary payer's adjudication; the second line bought from an outside
// provider. SE01 is counted, so a fault may add or take segments.
inline std::string SoundInterchange() {
  return "ISA*00*          *00*          *ZZ*12345          *ZZ*870123456      "
         "*261216*0905*U*00401*000000123*1*P*:~\n"
         "GS*HC*HARBORAPP*870123456*20261216*0905*123*X*004010X098A1~\n"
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
         "AMT*NE*50~\n"
         "HI*BK:4019*BF:25000~\n"
         "SBR*P*01*GRP-1**C1****CI~\n"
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
         "PS1*12345*50~\n"
         "SVD*99999*0*HC:99214**1~\n"
         "CAS*CO*45*50~\n"
         "DTP*573*D8*20261110~\n"
         "SE*41*0001~\n"
         "GE*1*123~\n"
         "IEA*1*000000123~\n";
}

// SE01 set to the number of segments from ST to SE, for each transaction set.
inline std::string Recounted(std::string text) {
  for (std::size_t st = text.find("\nST*"); st != std::string::npos;
       st = text.find("\nST*", st + 1)) {
    const std::size_t se = text.find("\nSE*", st);
    if (se == std::string::npos) break;
    std::size_t segments = 1;
    for (std::size_t at = st + 1; at < se; ++at) segments += text[at] == '~';
    const std::size_t count = se + 4;
    text.replace(count, text.find('*', count) - count, std::to_string(segments));
  }
  return text;
}

struct PlantedFault {
  const char* family;
  std::function<void(std::string&)> plant;
  const char* reported;  // what the problem line says
  bool recount = true;   // SE01 counted after planting
  int lines = 1;         // the problem lines it gives
};

// A fault planted by replacing the first `from` with `to`.
inline std::function<void(std::string&)> Replace(std::string from, std::string to) {
  return [from, to](std::string& text) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
}

inline std::string Planted(const PlantedFault& fault, std::string text = SoundInterchange()) {
  fault.plant(text);
  return fault.recount ? Recounted(text) : text;
}

// The faults a payer's front end rejects that the validator once let pass: one of
// each family, each reported on one line.
inline std::vector<PlantedFault> FrontEndFaults() {
  return {
      {"a trailing element separator", Replace("N3*1 MAIN ST~", "N3*1 MAIN ST*~"),
       "loop 2010AA, N3 (11): ends with an element separator"},
      {"a trailing component separator", Replace("BF:25000~", "BF:25000:~"),
       "claim PCN1, loop 2300, HI (24), HI02: ends with a component separator"},
      {"a component separator in a simple element", Replace("*BROWN*ALICE", "*BROWN:X*ALICE"),
       "loop 2010BA, NM1 (16), NM103: holds the component separator ':'"},
      {"an ISA date that is no date", Replace("*261216*0905*", "*261316*0905*"),
       "loop ISA, ISA (1), ISA09: '261316' is not a date (YYMMDD)"},
      {"a GS date that is no date", Replace("*20261216*0905*123*", "*20261301*0905*123*"),
       "loop GS, GS (2), GS04: '20261301' is not a date (CCYYMMDD)"},
      {"an amount with three decimals", Replace("CLM*PCN1*150*", "CLM*PCN1*150.125*"),
       "claim PCN1, loop 2300, CLM (21), CLM02: '150.125' is an amount with more than two "
       "decimals"},
      {"a required loop missing", Replace("NM1*PR*2*OTHER PAYER*****PI*99999~\n", ""),
       "claim PCN1, loop 2320, NM1*PR: loop 2330B (Other Payer Name) is required but missing"},
      {"a segment out of its loop's order",
       Replace("SV1*HC:99213*100*UN*1***1:2~\nDTP*472*D8*20261102~",
               "DTP*472*D8*20261102~\nSV1*HC:99213*100*UN*1***1:2~"),
       "claim PCN1, loop 2400, SV1 (32): SV1*HC:99213 is out of order: in loop 2400 it comes "
       "before DTP"},
      {"a segment with no place where it stands",
       Replace("DMG*D8*19700304*F~\n", "DMG*D8*19700304*F~\nNTE*ADD*CALL~\n"),
       "loop 2010BA, NTE (20): NTE*ADD has no place after DMG in loop 2010BA"},
      {"a loop's segments without its first segment",
       Replace("NM1*IL*1*BROWN*ALICE****MI*ACM500~\nN3", "N3"),
       "loop 2000B, N3 (16): N3*5 OCEAN AVE has no place after SBR: it belongs in loop 2010BA "
       "(Subscriber Name), which must begin with NM1*IL (and the 2 segments after it)"},
      {"a functional group with no transaction set",
       [](std::string& text) {
         text.erase(text.find("ST*837"), text.find("GE*") - text.find("ST*837"));
         text.replace(text.find("GE*1*"), 5, "GE*0*");
       },
       "loop GS, ST: loop ST (Transaction Set) is required but missing"},
      {"SBR02 empty when the subscriber is the patient", Replace("SBR*S*18*", "SBR*S**"),
       "loop 2000B, SBR (15), SBR02: is required when the subscriber is the patient (HL04 0) "
       "but missing"},
      {"an SVD01 naming no payer of the claim", Replace("SVD*99999*80", "SVD*88888*80"),
       "claim PCN1, loop 2430, SVD (33), SVD01: '88888' is not one of the claim's other payers"},
      {"AMT*NE against the purchased services", Replace("AMT*NE*50", "AMT*NE*60"),
       "claim PCN1, loop 2300, AMT (23), AMT02: the purchased services' total (AMT*NE) is 60.00, "
       "but their charges (PS102) add up to 50.00"},
      {"no final segment terminator", Replace("IEA*1*000000123~", "IEA*1*000000123"),
       "loop ISA, IEA (45): the text ends without the segment terminator"},
  };
}

}  // namespace halcyra::testing
