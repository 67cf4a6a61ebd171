#include "x12utils/GuideTables.h"

namespace halcyra::x12utils::guide {
namespace {

// 005010 added a component to these composites.
constexpr const char* kProcedure = "[ID2 AN1-48 AN2 AN2 AN2 AN2 AN1-80 AN1-48]";  // C003
constexpr const char* kDiagnosis =
    "[ID1-3 AN1-30 ID2-3 AN1-35 $1-18 R1-15 AN1-30 ID1-3 AN1-30]";  // C022
constexpr const char* kPosition = "[N01-2 N01-2 N01-4]";            // C030
constexpr const char* kStatus = "[AN1-30 AN1-30 ID2-3 ID1-3]";      // C043

}  // namespace

Dictionary Dictionary005010() {
  Dictionary dictionary = Dictionary004010();
  const SegmentSpec changed[] = {
      // ISA11 became the repetition separator.
      Spec("ISA", "ID2 AN10 ID2 AN10 ID2 AN15 ID2 AN15 DT6 TM4 AN1 ID5 N09 ID1 ID1 AN1"),
      Spec("ST", "ID3 AN4-9 AN1-35"),
      Spec("NM1", "ID2-3 ID1 AN1-60 AN1-35 AN1-25 AN1-10 AN1-10 ID1-2 AN2-80 ID2 ID2-3 AN1-60",
           "P0809 C1110 C1203"),
      Spec("N4", "AN2-30 ID2 ID3-15 ID2-3 ID1-2 AN1-30 ID1-3", "E0207 C0605 C0704"),
      Spec("PER", "ID2 AN1-60 ID2 AN1-256 ID2 AN1-256 ID2 AN1-256 AN1-20", "P0304 P0506 P0708"),
      Spec("HI", Repeat(kDiagnosis, 12)),
      Spec("PS1", "AN1-50 $1-18 ID2"),
  };
  for (const SegmentSpec& spec : changed) dictionary.insert_or_assign(spec.id, spec);
  // The acknowledgements' segments: the 999's and the 277's. A loop identifier (IK303,
  // CTX04) is four characters in the X12 dictionary, but the health care guides' loop
  // IDs it names run to six ("2010AA"), and 999s carry them whole.
  const SegmentSpec acknowledgements[] = {
      Spec("AK1", "ID2 N01-9 AN1-12"),
      Spec("AK2", "ID3 AN4-9 AN1-35"),
      Spec("IK3", "ID2-3 N01-10 AN1-6 ID1-3"),
      Spec("CTX", Join({"[AN1-35 AN1-35] ID2-3 N01-10 AN1-6", kPosition, "[N01-4 N01-2 N01-4]"})),
      Spec("IK4", Join({kPosition, "N01-4 ID1-3 AN1-99"})),
      Spec("IK5", Join({"ID1", Repeat("ID1-3", 5)})),
      Spec("AK9", Join({"ID1 N01-6 N01-6 N01-6", Repeat("ID1-3", 5)})),
      Spec("TRN", "ID1-2 AN1-50 AN10 AN1-50"),
      Spec("STC", Join({kStatus, "DT8 ID1-2 $1-18 $1-18 DT8 ID3 DT8 AN1-16", kStatus, kStatus,
                        "AN1-264"})),
      Spec("SVC", Join({kProcedure, "$1-18 $1-18 AN1-48 R1-15", kProcedure, "R1-15"})),
  };
  for (const SegmentSpec& spec : acknowledgements) dictionary.insert_or_assign(spec.id, spec);
  for (SegmentSpec& spec : ProcedureSegments(kProcedure))
    dictionary.insert_or_assign(spec.id, spec);
  return dictionary;
}

}  // namespace halcyra::x12utils::guide
