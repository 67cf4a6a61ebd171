#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>

namespace clearinghouse_sim {

// A message a test asks the clearinghouse to queue for an account, built from a
// short description (README, "Queued acknowledgements"):
//   <TA1 Interchange="000000123" Errors="N"/>              interchange acknowledgement;
//                                                          rejected (R) when Errors > 0
//   <FA Interchange="000000123" Accepted="0|1" Sets="N"/>  997 accepting or rejecting
//     [<Set Code="837" Control="0001" Accepted="0|1" Error="5"/>…]  or one result a set
//   <Status Interchange="000000123" Set="277"/>            another transaction set
//   <Notification Interchange="000000123" [DocID] [DocCode] [Report="0"]
//                 [ReportInterchange]><Error …/>…</Notification>
//                                                          notification with the given
//                                                          error items and a file report
// X12 kinds take ControlNumber (their own ISA13; `control_number` otherwise) and
// Errors (error items added to the envelope). Plain values; thread-safe.
struct TestMessage {
  std::string envelope_xml;
  std::string control_number;  // ISA13 of an X12 message; the header's for a notification
};

// Nothing for an element it does not know.
std::optional<TestMessage> BuildTestMessage(const pugi::xml_node& request,
                                            const std::string& account, long control_number);

}  // namespace clearinghouse_sim
