#pragma once

#include <string>

#include "PlantedFaults.h"

// A small 005010X222A1 837 Professional interchange that a payer's front end accepts,
// and the faults such a front end rejects in it, each planted alone.
namespace halcyra::testing {

// Two claims with ICD-10 diagnoses: the first for a subscriber who is the patient,
// billed to the secondary payer with the primary payer's line adjudications, a
// rendering provider, a service facility and a pay-to address at a post office box;
// the second for a dependant, with a referring provider.
inline std::string SoundInterchange5010() {
  return Recounted(
      "ISA*00*          *00*          *ZZ*12345          *ZZ*870123456      "
      "*261216*0905*^*00501*000000123*1*P*:~\n"
      "GS*HC*HARBORAPP*870123456*20261216*0905*123*X*005010X222A1~\n"
      "ST*837*0001*005010X222A1~\n"
      "BHT*0019*00*0001*20261216*0905*CH~\n"
      "NM1*41*2*HARBOR CLINIC*****46*12345~\n"
      "PER*IC*JANE SMITH*TE*2075550100~\n"
      "NM1*40*2*CLEARINGHOUSE*****46*870123456~\n"
      "HL*1**20*1~\n"
      "PRV*BI*PXC*207Q00000X~\n"
      "NM1*85*2*HARBOR CLINIC*****XX*1234567893~\n"
      "N3*1 MAIN ST~\n"
      "N4*PORTLAND*ME*041014321~\n"
      "REF*EI*123456789~\n"
      "PER*IC*BILLING OFFICE*TE*2075550101~\n"
      "NM1*87*2~\n"
      "N3*PO BOX 100~\n"
      "N4*PORTLAND*ME*041120100~\n"
      "HL*2*1*22*0~\n"
      "SBR*S*18*GRP-9******CI~\n"
      "NM1*IL*1*BROWN*ALICE****MI*ACM500~\n"
      "N3*5 OCEAN AVE~\n"
      "N4*PORTLAND*ME*04102~\n"
      "DMG*D8*19700304*F~\n"
      "NM1*PR*2*ACME HEALTH*****PI*60054~\n"
      "CLM*PCN1*150***11:B:1*Y*A*Y*Y~\n"
      "DTP*431*D8*20261101~\n"
      "AMT*F5*10~\n"
      "REF*G1*AUTH77~\n"
      "NTE*ADD*FOLLOW UP~\n"
      "HI*ABK:I10*ABF:E119~\n"
      "NM1*82*1*LEE*ANNA****XX*9876543213~\n"
      "PRV*PE*PXC*207Q00000X~\n"
      "NM1*77*2*HARBOR ANNEX*****XX*1112223338~\n"
      "N3*9 PIER RD~\n"
      "N4*PORTLAND*ME*041015555~\n"
      "SBR*P*18*GRP-1******CI~\n"
      "AMT*D*80~\n"
      "OI***Y***Y~\n"
      "NM1*IL*1*BROWN*ALICE****MI*ACM500~\n"
      "NM1*PR*2*OTHER PAYER*****PI*99999~\n"
      "DTP*573*D8*20261110~\n"
      "LX*1~\n"
      "SV1*HC:99213*100*UN*1***1:2~\n"
      "DTP*472*D8*20261102~\n"
      "REF*6R*LINE1~\n"
      "SVD*99999*80*HC:99213**1~\n"
      "CAS*CO*45*20~\n"
      "DTP*573*D8*20261110~\n"
      "LX*2~\n"
      "SV1*HC:99214*50*UN*1***2~\n"
      "DTP*472*D8*20261102~\n"
      "REF*6R*LINE2~\n"
      "PS1*12345*50~\n"
      "NM1*82*1*LEE*ANNA****XX*9876543213~\n"
      "SVD*99999*0*HC:99214**1~\n"
      "CAS*CO*45*50~\n"
      "DTP*573*D8*20261110~\n"
      "HL*3*1*22*1~\n"
      "SBR*P**GRP-2******BL~\n"
      "NM1*IL*1*GREEN*TOM****MI*BCB700~\n"
      "NM1*PR*2*BLUE PLAN*****PI*70001~\n"
      "HL*4*3*23*0~\n"
      "PAT*19~\n"
      "NM1*QC*1*GREEN*SAM~\n"
      "N3*7 ELM ST~\n"
      "N4*BANGOR*ME*04401~\n"
      "DMG*D8*20100505*M~\n"
      "CLM*PCN2*75***11:B:1*Y*A*Y*Y~\n"
      "HI*ABK:J069~\n"
      "NM1*DN*1*HALL*RITA****XX*5556667777~\n"
      "LX*1~\n"
      "SV1*HC:99212*75*UN*1***1~\n"
      "DTP*472*D8*20261105~\n"
      "REF*6R*LINE3~\n"
      "SE*0*0001~\n"
      "GE*1*123~\n"
      "IEA*1*000000123~\n");
}

// Two replacements at once.
inline std::function<void(std::string&)> Both(std::function<void(std::string&)> first,
                                              std::function<void(std::string&)> second) {
  return [first, second](std::string& text) {
    first(text);
    second(text);
  };
}

// What a payer refuses in 005010 but 004010 allowed, and the checks both share.
inline std::vector<PlantedFault> Faults5010() {
  return {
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
       "claim PCN2, loop 2300, HI (69), HI01-1: 'BK' is an ICD-9 qualifier, but the claim has a "
       "service on 20200305, on or after 20151001"},
      {"an ICD-10 qualifier on a claim before ICD-10",
       Replace("DTP*472*D8*20261105", "DTP*472*D8*20150930"),
       "claim PCN2, loop 2300, HI (69), HI01-1: 'ABK' is an ICD-10 qualifier, but every service "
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
       "is required but missing",
       true, 2},  // and the line's pointer at it
      {"no HI at all", Replace("HI*ABK:J069~\n", ""),
       "claim PCN2, loop 2300, HI: Health Care Information Codes is required but missing", true, 2},
      {"a missing SBR09", Replace("SBR*S*18*GRP-9******CI~", "SBR*S*18*GRP-9~"),
       "loop 2000B, SBR (19), SBR09: is required but missing"},
      {"a missing SBR09 of another payer", Replace("SBR*P*18*GRP-1******CI~", "SBR*P*18*GRP-1~"),
       "claim PCN1, loop 2320, SBR (36), SBR09: is required but missing"},
      {"SBR09 self-pay, which 005010 dropped", Replace("GRP-2******BL~", "GRP-2******09~"),
       "SBR09: '09' is not one of the codes"},
      {"a CLM05-3 outside its code list",
       Replace("CLM*PCN1*150***11:B:1*", "CLM*PCN1*150***11:B:5*"),
       "claim PCN1, loop 2300, CLM (25), CLM05-3: '5' is not one of the codes 1, 6, 7 or 8"},
      {"CLM05-2 not B", Replace("CLM*PCN1*150***11:B:1*", "CLM*PCN1*150***11::1*"),
       "CLM05-2: is required but missing"},
      {"ST03 missing", Replace("ST*837*0001*005010X222A1~", "ST*837*0001~"),
       "loop ST, ST (3), ST03: is required but missing"},
      {"004010's REF*87 in an 005010 transaction",
       Replace("CH~\nNM1*41", "CH~\nREF*87*004010X098A1~\nNM1*41"), "REF*87 has no place"},
      {"an 004010 ISA12", Replace("*^*00501*", "*U*00401*"),
       "ISA12: '00401' is not one of the codes 00501"},
      {"a pay-to address without its street", Replace("N3*PO BOX 100~\n", ""),
       "loop 2010AB, N3: Pay-to Address is required but missing"},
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
      {"a diagnosis pointer to a condition code",
       Both(Replace("HI*ABK:J069~", "HI*ABK:J069~\nHI*BG:01*BG:02~"),
            Replace("SV1*HC:99212*75*UN*1***1~", "SV1*HC:99212*75*UN*1***1:2~")),
       "SV107-2: diagnosis pointer 2 points at no diagnosis in HI"},
      {"a diagnosis pointer to nothing",
       Replace("SV1*HC:99212*75*UN*1***1~", "SV1*HC:99212*75*UN*1***2~"),
       "SV107-1: diagnosis pointer 2"},
  };
}

}  // namespace halcyra::testing
