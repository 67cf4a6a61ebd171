#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace clearinghouse_sim {

// The acknowledgements a clearinghouse sends back for a submitted interchange: the
// envelopes of a TA1 (interchange accepted) and of a 997 (every transaction set
// accepted), each an interchange of its own with control number `control_number`.
// Empty when the segment document has no ISA13.
std::vector<std::string> AcknowledgementEnvelopes(const pugi::xml_node& segment_document,
                                                  long control_number);

}  // namespace clearinghouse_sim
