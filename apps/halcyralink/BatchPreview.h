#pragma once

#include <string>

#include "x12utils/X12SegmentDocument.h"
#include "x12utils/m837Data.h"

namespace halcyralink {

// Builds a ready batch's interchange as a transmission would, with the installation's
// settings, only to look at it: the control number is the next one without advancing
// the counter, and nothing is queued or marked. The document lives in `context`. An
// inconsistent batch is a UserError naming the claims that do not join.
const halcyra::x12utils::X12SegmentDocument& PreviewBatch(
    halcyra::x12utils::m837Data::InterchangeContext& context, const std::string& connection_string,
    long batch, const std::string& user);

}  // namespace halcyralink
