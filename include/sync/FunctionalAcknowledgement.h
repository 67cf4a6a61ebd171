#pragma once

#include <string>
#include <vector>

namespace halcyra::sync {

// What a 999 (implementation acknowledgement, 005010X231A1) says about the functional
// group it answers. Plain values; thread-safe.
struct ElementFault {       // IK4
  std::string position;     // IK401: element position in the segment (":n" for a component)
  std::string data_number;  // IK402: data element reference number
  std::string code;         // IK403: syntax error code
  std::string bad_value;    // IK404
};

struct SegmentFault {      // IK3
  std::string segment_id;  // IK301
  std::string position;    // IK302: position in the set, ST counting 1
  std::string loop;        // IK303: loop identifier
  std::string code;        // IK304: segment syntax error code
  std::vector<ElementFault> elements;
};

struct SetAcknowledgement {        // AK2 .. IK5
  std::string set_code;            // AK201
  std::string control;             // AK202: the set's ST02
  std::string status;              // IK501: A, E, M, R, W or X
  std::vector<std::string> codes;  // IK502 .. IK506
  std::vector<SegmentFault> faults;

  bool Rejected() const;  // any IK501 other than A and E
};

struct FunctionalAcknowledgement {
  std::string control_number;  // the 999's own ISA13
  std::string sender;          // its ISA06 and ISA08, trimmed
  std::string receiver;
  std::string date;  // its GS04 and GS05
  std::string time;
  std::string group_control;       // AK102: the answered group's GS06
  std::string group_version;       // AK103
  std::string status;              // AK901: A, E, M, P, R, W or X
  std::vector<std::string> codes;  // AK905 ..
  long included = 0;               // AK902
  long received = 0;               // AK903
  long accepted = 0;               // AK904
  std::vector<SetAcknowledgement> sets;

  // The whole group refused (AK901 other than A, E and P): every set of it rejected,
  // listed or not.
  bool GroupRejected() const;
  // The ST02 of every rejected set listed.
  std::vector<std::string> RejectedSets() const;
  // Anything to report: a set or the group not plainly accepted.
  bool HasErrors() const;
};

// Reads a 999 interchange (segment texts, ISA first). Strict: raises
// acknowledgement::Malformed, with one line saying why, unless the body is a single
// 999 of the guide's shape (ISA, GS FA, ST 999, AK1, AK2 loops each closed by IK5,
// IK3/IK4 only inside them, AK9 with counts that add up, matching trailers). Pure.
FunctionalAcknowledgement ReadFunctionalAcknowledgement(const std::vector<std::string>& segments);

}  // namespace halcyra::sync
