#include "x12utils/GuideTables.h"

namespace halcyra::x12utils::guide {
namespace {

// Composites several segments share.
constexpr const char* kProcedure = "[ID2 AN1-48 AN2 AN2 AN2 AN2 AN1-80]";             // C003
constexpr const char* kDiagnosis = "[ID1-3 AN1-30 ID2-3 AN1-35 $1-18 R1-15 AN1-30]";  // C022
constexpr const char* kUnit =
    "[ID2 R1-15 R1-10 ID2 R1-15 R1-10 ID2 R1-15 R1-10 ID2 R1-15 R1-10 ID2 R1-15]";  // C001
constexpr const char* kReferences = "[ID2-3 AN1-30 ID2-3 AN1-30 ID2-3 AN1-30]";     // C040

}  // namespace

Dictionary Dictionary004010() {
  const std::string adjustment = "ID1-5 $1-18 R1-15 ";
  const SegmentSpec specs[] = {
      Spec("ISA", "ID2 AN10 ID2 AN10 ID2 AN15 ID2 AN15 DT6 TM4 ID1 ID5 N09 ID1 ID1 AN1"),
      Spec("GS", "ID2 AN2-15 AN2-15 DT8 TM4-8 N01-9 ID1-2 AN1-12"),
      Spec("ST", "ID3 AN4-9"),
      Spec("BHT", "ID4 ID2 AN1-30 DT8 TM4-8 ID2"),
      Spec("REF", Join({"ID2-3 AN1-30 AN1-80", kReferences}), "R0203"),
      Spec("NM1", "ID2-3 ID1 AN1-35 AN1-25 AN1-25 AN1-10 AN1-10 ID1-2 AN2-80 ID2 ID2-3",
           "P0809 C1110"),
      Spec("N2", "AN1-60 AN1-60"),
      Spec("N3", "AN1-55 AN1-55"),
      Spec("N4", "AN2-30 ID2 ID3-15 ID2-3 ID1-2 AN1-30", "C0605"),
      Spec("PER", "ID2 AN1-60 ID2 AN1-80 ID2 AN1-80 ID2 AN1-80 AN1-20", "P0304 P0506 P0708"),
      Spec("HL", "AN1-12 AN1-12 ID1-2 ID1"),
      Spec("PRV", "ID1-3 ID2-3 AN1-30 ID2 [ID1-3 AN1-30] ID1-3", "P0203"),
      Spec("CUR", "ID2-3 ID3 R4-10 ID2-3 ID3 ID3 " + Repeat("ID3 DT8 TM4-8", 5)),
      Spec("SBR", "ID1 ID2 AN1-30 AN1-60 ID1-3 ID1 ID1 ID2 ID1-2"),
      Spec("PAT", "ID2 ID1-2 ID1-2 ID1 ID2-3 AN1-35 ID2 R1-10 ID1", "P0506 P0708"),
      Spec("DMG", "ID2-3 AN1-35 ID1 ID1 ID1 ID1-2 ID2-3 ID1-2 R1-15", "P0102"),
      Spec("CLM",
           "AN1-38 $1-18 ID1-2 ID1-2 [AN1-2 ID1-2 ID1] ID1 ID1 ID1 ID1 ID1 "
           "[ID2-3 ID2-3 ID2-3 ID2 ID2-3] ID2-3 ID1 ID1-3 ID1 ID1 ID1-2 ID1 ID1-2 ID1-2"),
      Spec("DTP", "ID3 ID2-3 AN1-35"),
      Spec("PWK", "ID2 ID1-2 N01-2 ID2-3 ID1-2 AN2-80 AN1-80 [ID1-2 ID1-2 ID1-2 ID1-2 ID1-2] ID1-2",
           "P0506"),
      Spec("CN1", "ID2 $1-18 R1-6 AN1-30 R1-6 AN1-30"),
      Spec("AMT", "ID1-3 $1-18 ID1"),
      Spec("K3", Join({"AN1-80 ID1-2", kUnit})),
      Spec("NTE", "ID3 AN1-80"),
      Spec("CR1", "ID2 R1-10 ID1 ID1 ID2 R1-15 AN1-55 AN1-55 AN1-80 AN1-80", "P0102 P0506"),
      Spec("CR2", "N01-9 R1-15 ID2-3 ID2-3 ID2 R1-15 R1-15 ID1 ID1 AN1-80 AN1-80 ID1",
           "P0102 C0403 P0506"),
      Spec("CRC", "ID2 ID1 ID2-3 ID2-3 ID2-3 ID2-3 ID2-3"),
      Spec("HI", Repeat(kDiagnosis, 12)),
      Spec("HCP",
           "ID2 $1-18 $1-18 AN1-30 R1-9 AN1-30 $1-18 AN1-48 ID2 AN1-48 ID2 R1-15 ID1-2 ID1-2 ID1-2",
           "R0113 P0910 P1112"),
      Spec("CR7", "ID1-2 N01-9 N01-9"),
      Spec("HSD", "ID1-2 R1-15 ID2 R1-15 ID1-2 N01-3 ID1-2 ID1", "P0102 C0605"),
      Spec("CAS", "ID1-2 " + Repeat(adjustment, 6),
           "L050607 C0605 C0705 L080910 C0908 C1008 L111213 C1211 C1311 L141516 C1514 C1614 "
           "L171819 C1817 C1917"),
      Spec("OI", "ID1-2 ID1-2 ID1 ID1 ID1 ID1"),
      Spec("MOA", "R1-10 $1-18 AN1-30 AN1-30 AN1-30 AN1-30 AN1-30 $1-18 $1-18"),
      Spec("LX", "N01-6"),
      Spec("CR3", "ID1 ID2 R1-15 ID1 AN1-80", "P0203"),
      Spec("CR5",
           "ID1 R1-15 ID1 ID1 AN1-80 R1-15 R1-15 R1-15 AN1-80 R1-10 R1-10 ID1 ID1 ID1 ID1 R1-15 "
           "ID1 ID1"),
      Spec("QTY", Join({"ID2 R1-15", kUnit, "AN1-30"})),
      Spec("MEA", Join({"ID2 ID1-3 R1-20", kUnit, "R1-20 R1-20 ID2 ID2 ID2 ID2"}),
           "R03050608 C0504 C0604 L07030506 E0803"),
      Spec("PS1", "AN1-30 $1-18 ID2"),
      Spec("LIN", "AN1-20 ID2 AN1-48 ID2 AN1-48 ID2 AN1-48"),
      Spec("CTP", Join({"ID2 ID3 R1-17 R1-15", kUnit, "ID3 R1-10 $1-18 ID2 AN1-80 R1-10"})),
      Spec("LQ", "ID1-3 AN1-30", "C0102"),
      Spec("FRM", "AN1-20 ID1 AN1-30 DT8 R1-6", "R02030405"),
      Spec("SE", "N01-10 AN4-9"),
      Spec("GE", "N01-6 N01-9"),
      Spec("IEA", "N01-5 N09"),
  };
  Dictionary dictionary;
  for (const SegmentSpec& spec : specs) dictionary.emplace(spec.id, spec);
  for (SegmentSpec& spec : ProcedureSegments(kProcedure)) dictionary.emplace(spec.id, spec);
  return dictionary;
}

std::vector<SegmentSpec> ProcedureSegments(std::string_view procedure) {
  return {
      Spec("SV1",
           Join({procedure,
                 "$1-18 ID2 R1-15 AN1-2 ID1-2 [N01-2 N01-2 N01-2 N01-2] $1-18 ID1 ID1 ID1 "
                 "ID1 ID1-2 AN1-2 ID1 ID1 AN1-30 ID3-15 $1-18 ID1-3 ID1"}),
           "P0304"),
      Spec("SV5", Join({procedure, "ID2 R1-15 $1-18 $1-18 ID1 ID1"})),
      Spec("SVD", Join({"AN2-80 $1-18", procedure, "AN1-48 R1-15 N01-6"})),
  };
}

}  // namespace halcyra::x12utils::guide
