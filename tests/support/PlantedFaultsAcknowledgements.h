#pragma once

#include <vector>

#include "PlantedFaults.h"

// The faults a reader of acknowledgements must see in a 999 (005010X231A1) and a 277CA
// (005010X214), each planted alone into a sound one: the golden acknowledgements of the
// golden 5010 interchange.
namespace halcyra::testing {

inline std::vector<PlantedFault> Faults999() {
  return {
      {"a functional group of another kind", Replace("GS*FA*", "GS*HC*"),
       "loop GS, GS (2), GS01: 'HC' is not one of the codes FA"},
      {"a set verdict that is no code", Replace("IK5*R*5~", "IK5*Q*5~"),
       "loop 2000, IK5 (12), IK501: 'Q' is not one of the codes A, E, M, R, W or X"},
      {"a set error code that is no code", Replace("IK5*R*5~", "IK5*R*99~"),
       "loop 2000, IK5 (12), IK502: '99' is not one of the codes"},
      {"a segment error code that is no code", Replace("*2010AA*8~", "*2010AA*9~"),
       "loop 2100, IK3 (10), IK304: '9' is not one of the codes"},
      {"an element error code that is no code", Replace("IK4*9*67*I12*", "IK4*9*67*77*"),
       "loop 2110, IK4 (11), IK403: '77' is not one of the codes"},
      {"a loop identifier longer than any guide's", Replace("*2010AA*8~", "*2010AAA*8~"),
       "loop 2100, IK3 (10), IK303: '2010AAA' is 7 characters long, not 1-6"},
      {"an element note without its segment note", Replace("IK3*NM1*7*2010AA*8~\n", ""),
       "loop 2000, IK4 (10): IK4*9 has no place after AK2 in loop 2000"},
      {"a set without its verdict",
       Replace("AK2*837*0001*005010X222A1~\nIK5*A~\n", "AK2*837*0001*005010X222A1~\n"),
       "loop 2000, IK5: Implementation Transaction Set Response Trailer is required but missing",
       true, 2},  // and the accepted count then disagrees
      {"no functional group response header", Replace("AK1*HC*123*005010X222A1~\n", ""),
       "loop ST, AK1: Functional Group Response Header is required but missing"},
      {"an accepted count the sets do not give", Replace("AK9*P*4*4*3~", "AK9*P*4*4*2~"),
       "loop ST, AK9 (15), AK904: says 2 sets accepted; 3 of the 4 sets answered are accepted "
       "(IK5 A or E)"},
      {"a group verdict the counts do not give", Replace("AK9*P*4*4*3~", "AK9*A*4*4*3~"),
       "loop ST, AK9 (15), AK901: 'A' does not fit 3 of 4 sets accepted (expected P)"},
      {"a set accepted outright with errors", Replace("IK5*R*5~", "IK5*A~"),
       "loop 2000, IK5 (12), IK501: 'A' accepts the set outright, but errors are reported for it "
       "(IK3)",
       true, 2},  // and AK9 then counts one accepted set too few
  };
}

inline std::vector<PlantedFault> Faults277CA() {
  return {
      {"a functional group of another kind", Replace("GS*HN*", "GS*HC*"),
       "loop GS, GS (2), GS01: 'HC' is not one of the codes HN"},
      {"a transaction type that is not an acknowledgement", Replace("*TH~", "*CH~"),
       "loop ST, BHT (4), BHT06: 'CH' is not one of the codes TH"},
      {"a claim status category outside acknowledgements", Replace("STC*A2:20*", "STC*F1:20*"),
       "claim PCN1, loop 2200D, STC (23), STC01-1: 'F1' is not one of the codes A0, A1"},
      {"a second status that is no category", Replace("*A7:562:85~", "*Z7:562:85~"),
       "claim PCN2, loop 2200D, STC (30), STC10-1: 'Z7' is not one of the codes A0"},
      {"a claim trace of another type", Replace("TRN*2*PCN1~", "TRN*1*PCN1~"),
       "claim PCN1, loop 2200D, TRN (22), TRN01: '1' is not one of the codes 2"},
      {"a claim without its service date", Replace("DTP*472*D8*20261202~\n", ""),
       "claim PCN2, loop 2200D, DTP: Claim Level Service Date is required but missing"},
      {"a patient level that says it has children", Replace("HL*4*3*PT~", "HL*4*3*PT*1~"),
       "loop 2000D, HL (20), HL04: '1' is sent, but Patient Level does not use the element"},
      {"a patient level under the submitter", Replace("HL*5*3*PT~", "HL*5*2*PT~"),
       "loop 2000D, HL (27), HL02: names HL 2 of level 21; level PT stands under level 19"},
      {"a patient identifier of another kind", Replace("****MI*ACM501~", "****XX*ACM501~"),
       "loop 2100D, NM1 (28), NM108: 'XX' is not one of the codes II or MI"},
      {"an accepted count the claims do not give", Replace("QTY*90*1~", "QTY*90*2~"),
       "loop 2200B, QTY (14), QTY02: says 2 claims accepted; the claims under it come to 1"},
      {"a rejected amount the claims do not give", Replace("AMT*YY*400~", "AMT*YY*410~"),
       "loop 2200B, AMT (17), AMT02: says 410.00 rejected; the claims under it come to 400.00"},
  };
}

}  // namespace halcyra::testing
