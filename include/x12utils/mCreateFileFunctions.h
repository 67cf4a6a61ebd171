#pragma once

#include <string>

#include "x12utils/X12SegmentDocument.h"
#include "x12utils/X12Value.h"

// Writes an X12 segment document. The loop builders call only the segment builders
// (AddNM1, AddCLM, ...), which decide whether their segment is written and adjust a
// few values first. Every function works on the document it is given (the one of an
// interchange's context), so documents on different threads do not meet.
namespace halcyra::x12utils::mCreateFileFunctions {

// Starts a new document whose root carries UserName, the process-wide AppName and
// AppVersion and the OS version text.
void CreateX12Document(X12SegmentDocument& Document, const std::string& UserName);

X12SegmentDocument::Node WriteSegment(X12SegmentDocument& Document, const std::string& SegmentID,
                                      const X12Values& Values);
void TrimComposite(X12SegmentDocument& Document, X12SegmentDocument::Node Element,
                   int ComponentCount);

// Root renamed DATA and every value in upper case; returns the XML text.
std::string FinishX12Document(X12SegmentDocument& Document);

// The segment builders: each writes its segment through its rule (write condition
// and adjustments) when the condition holds.
void AddISA(X12SegmentDocument& Document, X12Values Values);
void AddIEA(X12SegmentDocument& Document, X12Values Values);
void AddGS(X12SegmentDocument& Document, X12Values Values);
void AddGE(X12SegmentDocument& Document, X12Values Values);
void AddST(X12SegmentDocument& Document, X12Values Values);
void AddSE(X12SegmentDocument& Document, X12Values Values);
void AddBHT(X12SegmentDocument& Document, X12Values Values);
void AddHL(X12SegmentDocument& Document, X12Values Values);
void AddSBR(X12SegmentDocument& Document, X12Values Values);
void AddDMG(X12SegmentDocument& Document, X12Values Values);
void AddCLM(X12SegmentDocument& Document, X12Values Values);
void AddLX(X12SegmentDocument& Document, X12Values Values);
void AddREF(X12SegmentDocument& Document, X12Values Values);
void AddNM1(X12SegmentDocument& Document, X12Values Values);
void AddPER(X12SegmentDocument& Document, X12Values Values);
void AddPRV(X12SegmentDocument& Document, X12Values Values);
void AddN3(X12SegmentDocument& Document, X12Values Values);
void AddN4(X12SegmentDocument& Document, X12Values Values);
void AddPAT(X12SegmentDocument& Document, X12Values Values);
void AddDTP(X12SegmentDocument& Document, X12Values Values);
void AddPWK(X12SegmentDocument& Document, X12Values Values);
void AddCN1(X12SegmentDocument& Document, X12Values Values);
void AddAMT(X12SegmentDocument& Document, X12Values Values);
void AddCR1(X12SegmentDocument& Document, X12Values Values);
// CR1 written when its transport reason (CR104) is there, as 5010 has it.
void AddCR1ByReason(X12SegmentDocument& Document, X12Values Values);
void AddCR2(X12SegmentDocument& Document, X12Values Values);
void AddCR3(X12SegmentDocument& Document, X12Values Values);
void AddCRC(X12SegmentDocument& Document, X12Values Values);
void AddHI(X12SegmentDocument& Document, X12Values Values);
void AddSV1(X12SegmentDocument& Document, X12Values Values);
void AddSV5(X12SegmentDocument& Document, X12Values Values);
void AddCR5(X12SegmentDocument& Document, X12Values Values);
void AddMEA(X12SegmentDocument& Document, X12Values Values);
void AddNTE(X12SegmentDocument& Document, X12Values Values);
void AddPS1(X12SegmentDocument& Document, X12Values Values);
void AddLQ(X12SegmentDocument& Document, X12Values Values);
void AddFRM(X12SegmentDocument& Document, X12Values Values);
void AddOI(X12SegmentDocument& Document, X12Values Values);
void AddSVD(X12SegmentDocument& Document, X12Values Values);
void AddCAS(X12SegmentDocument& Document, X12Values Values);

}  // namespace halcyra::x12utils::mCreateFileFunctions
