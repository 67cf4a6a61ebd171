#include "x12utils/GuideTables.h"

namespace halcyra::x12utils::guide {
namespace {

// 005010 added a component to these composites.
constexpr const char* kProcedure = "[ID2 AN1-48 AN2 AN2 AN2 AN2 AN1-80 AN1-48]";  // C003
constexpr const char* kDiagnosis =
    "[ID1-3 AN1-30 ID2-3 AN1-35 $1-18 R1-15 AN1-30 ID1-3 AN1-30]";  // C022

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
  for (SegmentSpec& spec : ProcedureSegments(kProcedure))
    dictionary.insert_or_assign(spec.id, spec);
  return dictionary;
}

}  // namespace halcyra::x12utils::guide
