#include <cctype>

#include "Answers5010.h"

namespace clearinghouse_sim {
namespace {

// "NM109" → "9": element names end in the element's two-digit position.
std::string ElementPosition(const std::string& element) {
  if (element.size() < 2) return "";
  const std::string digits = element.substr(element.size() - 2);
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return "";
  return std::to_string(std::stoi(digits));
}

// IK403: how the element is in error.
std::string ElementErrorCode(const Finding& finding) {
  switch (finding.edit) {
    case Edit::kNpiNotTenDigits:
      return "I12";  // implementation pattern match failure
    case Edit::kClaimNumberMissing:
    case Edit::kSubscriberIdMissing:
      return "1";  // required data element missing
    default:
      return "7";
  }
}

void AddSetFindings(const ReviewedSet& set, std::vector<std::string>& segments) {
  for (const Finding& finding : set.findings) {
    if (finding.position <= 0) continue;
    segments.push_back(Segment({"IK3", CleanX12Value(finding.segment),
                                std::to_string(finding.position), finding.loop, "8"}));
    segments.push_back(Segment({"IK4", ElementPosition(finding.element), finding.element_number,
                                ElementErrorCode(finding), CleanX12Value(finding.data)}));
  }
}

std::string SetStatus(const ReviewedSet& set) {
  if (!set.accepted) return Segment({"IK5", "R", set.ak5_code});
  return set.findings.empty() ? "IK5*A" : "IK5*E";
}

std::string GroupStatus(const InterchangeReview& review) {
  std::size_t accepted = 0;
  bool errors = false;
  for (const ReviewedSet& set : review.sets) {
    accepted += set.accepted ? 1 : 0;
    errors = errors || (set.accepted && !set.findings.empty());
  }
  const std::size_t count = review.sets.size();
  const char* code = accepted == 0 ? "R" : accepted < count ? "P" : errors ? "E" : "A";
  return Segment({"AK9", code, std::to_string(count), std::to_string(count),
                  std::to_string(accepted), review.group_error});
}

}  // namespace

std::vector<std::string> ImplementationAcknowledgement(const InterchangeReview& review,
                                                       const ReplyControl& reply) {
  const InterchangeHeader header = ReplyInterchange(review, reply);
  const GroupHeader group = ReplyGroup(review, reply, "FA", "005010X231A1");
  const std::string version = CleanX12Value(review.group.version);
  std::vector<std::string> segments = {IsaSegment(header), GsSegment(group),
                                       "ST*999*0001*005010X231A1",
                                       Segment({"AK1", CleanX12Value(review.group_type),
                                                CleanX12Value(review.group_control), version})};
  for (const ReviewedSet& set : review.sets) {
    segments.push_back(
        Segment({"AK2", CleanX12Value(set.code), CleanX12Value(set.control), version}));
    AddSetFindings(set, segments);
    segments.push_back(SetStatus(set));
  }
  segments.push_back(GroupStatus(review));
  segments.push_back(SeSegment(segments, 2, "0001"));
  segments.push_back(GeSegment(group, 1));
  segments.push_back(IeaSegment(header, 1));
  return segments;
}

}  // namespace clearinghouse_sim
