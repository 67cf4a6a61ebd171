// The 999 Implementation Acknowledgment guide 005010X231A1 as data: the functional
// group answered (AK1), a response per transaction set (AK2) with the segments and
// elements in error (IK3, IK4, their contexts) and the set's verdict (IK5), then the
// group's verdict and counts (AK9).
#include "x12utils/GuideTables.h"

namespace halcyra::x12utils::guide {
namespace {

constexpr const char* kSetCodes =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,15,16,17,18,19,23,24,25,26,27,I5,I6";
constexpr const char* kGroupCodes = "1,2,3,4,5,6,10,11,12,13,14,15,16,17,18,19,23,24,25,26";

// " 2S=codes 3S=codes ...": the error codes a verdict may give, each situational.
std::string Reasons(int first, int last, std::string_view codes) {
  std::string elements;
  for (int n = first; n <= last; ++n) elements += " " + Coded(std::to_string(n) + "S", codes);
  return elements;
}

// A context: where the data that made a situational rule apply stands. Its name
// (CTX01-1) holds a space, which the table's text cannot: it is set after.
SegmentUse Context(std::string name, int max_use, const std::vector<std::string>& names) {
  SegmentUse use =
      Seg("CTX", std::move(name), kS, max_use, "1R 1.1R 1.2S 2S 3S 4S 5S 5.1R 5.2S 5.3S");
  for (ElementUse& element : use.elements)
    if (element.element == 1 && element.component == 1) element.codes = names;
  return use;
}

Loop ErrorIdentification() {
  return MakeLoop(
      "2100", "Error Identification", kS, kMany,
      {Seg("IK3", "Error Identification", kR, 1, "1R 2R 3S 4R=1,2,3,4,5,6,7,8,I4,I6,I7,I8,I9"),
       // The segment context (a situational trigger) and the business unit (the claim
       // or member the segment belongs to) share the ID; one use covers both.
       Context("Segment Context or Business Unit Identifier", 10,
               {"SITUATIONAL TRIGGER", "CLM01", "TRN02", "NM109", "PATIENT NAME NM109",
                "SUBSCRIBER NAME NM109", "ENT01", "SUBSCRIBER NUMBER REF02"}),
       MakeLoop("2110", "Implementation Data Element Note", kS, kMany,
                {Seg("IK4", "Implementation Data Element Note", kR, 1,
                     "1R 1.1R 1.2S 1.3S 2S 3R=1,2,3,4,5,6,7,8,9,10,12,13,I10,I11,I12,I13,I6,I9 "
                     "4S"),
                 Context("Element Context", 10, {"SITUATIONAL TRIGGER"})})});
}

Loop TransactionSet() {
  return MakeLoop("ST", "Transaction Set", kR, kMany,
                  {Seg("ST", "Transaction Set Header", kR, 1, "1R=999 2R 3R=005010X231A1"),
                   Seg("AK1", "Functional Group Response Header", kR, 1, "1R 2R 3R"),
                   MakeLoop("2000", "Transaction Set Response Header", kS, kMany,
                            {Seg("AK2", "Transaction Set Response Header", kR, 1, "1R 2R 3S"),
                             ErrorIdentification(),
                             Seg("IK5", "Implementation Transaction Set Response Trailer", kR, 1,
                                 "1R=A,E,M,R,W,X" + Reasons(2, 6, kSetCodes))}),
                   Seg("AK9", "Functional Group Response Trailer", kR, 1,
                       "1R=A,E,M,P,R,W,X 2R 3R 4R" + Reasons(5, 9, kGroupCodes)),
                   Seg("SE", "Transaction Set Trailer", kR, 1, "1R 2R")});
}

Guide Build() {
  const std::string version = "005010X231A1";
  Loop interchange = Interchange("11R 12R=00501", version, TransactionSet(), "FA");
  return Guide{version,
               "999",
               std::move(interchange),
               Dictionary005010(),
               "",
               1,
               "999 Implementation Acknowledgment"};
}

}  // namespace

const Guide& Guide005010X231A1() {
  static const Guide kGuide = Build();
  return kGuide;
}

}  // namespace halcyra::x12utils::guide
