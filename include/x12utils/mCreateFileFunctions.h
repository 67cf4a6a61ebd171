#pragma once

#include <string>

#include "x12utils/X12SegmentDocument.h"
#include "x12utils/X12Value.h"

// Writes the process-wide X12 segment document, one interchange at a time. The loop
// builders call only the segment builders (AddNM1, AddCLM, ...), which decide
// whether their segment is written and adjust a few values first.
namespace halcyra::x12utils::mCreateFileFunctions {

// The process-wide document and its builder state.
X12SegmentDocument& Document();

// Starts a new document whose root carries UserName, the process-wide AppName and
// AppVersion and the OS version text.
void CreateX12Document(const std::string& UserName);

X12SegmentDocument::Node WriteSegment(const std::string& SegmentID, const X12Values& Values);
void TrimComposite(X12SegmentDocument::Node Element, int ComponentCount);

long SegmentCount();
void SetSegmentCount(long count);
X12SegmentDocument::Node CurrentParent();
void ResetCurrentParent();

// Root renamed DATA and every value in upper case; returns the XML text.
std::string FinishX12Document();

// Writes SegmentID through its builder rule (write condition and adjustments).
void AddSegment(const std::string& SegmentID, X12Values Values);

#define HALCYRA_X12_SEGMENT_BUILDERS(X)                                                         \
  X(ISA)                                                                                        \
  X(IEA)                                                                                        \
  X(GS)                                                                                         \
  X(GE)                                                                                         \
  X(ST)                                                                                         \
  X(SE)                                                                                         \
  X(BHT) X(HL) X(SBR) X(DMG) X(CLM) X(LX) X(REF) X(NM1) X(PER) X(PRV) X(N3) X(N4) X(PAT) X(DTP) \
      X(PWK) X(CN1) X(AMT) X(CR1) X(CR2) X(CR3) X(CRC) X(HI) X(SV1) X(SV5) X(CR5) X(MEA) X(NTE) \
          X(PS1) X(LQ) X(FRM) X(OI) X(SVD) X(CAS)

#define HALCYRA_DECLARE_BUILDER(ID) void Add##ID(X12Values Values);
HALCYRA_X12_SEGMENT_BUILDERS(HALCYRA_DECLARE_BUILDER)
#undef HALCYRA_DECLARE_BUILDER

}  // namespace halcyra::x12utils::mCreateFileFunctions
