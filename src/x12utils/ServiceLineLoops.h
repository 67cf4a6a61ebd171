#pragma once

#include "x12utils/InterchangeContext.h"

// The claim's service lines (2400) with their purchased service provider (2420B),
// facility (2420C), ordering provider (2420E), the other payer's adjudication (2430)
// and the medical equipment certificate form (2440).
namespace halcyra::x12utils::m837Data {

// Reads the context's current claim's lines and builds each; the line numbers run
// from 1.
void BuildServiceLines(InterchangeContext& context);
// One line of the context's LineRecordset; a line without a procedure code writes
// nothing.
void BuildServiceLine(InterchangeContext& context, long LineNo);

}  // namespace halcyra::x12utils::m837Data
