#include "ClaimReview.h"

#include <cctype>
#include <cstdint>
#include <optional>

namespace clearinghouse_sim {
namespace {

std::string Value(const pugi::xml_node& segment, const std::string& element) {
  return segment.attribute(element.c_str()).as_string();
}

bool NineDigits(const std::string& text) {
  if (text.size() != 9) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// An amount in cents; nothing when it is not a plain decimal amount.
std::optional<std::int64_t> Cents(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t whole = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    if (whole > 1'000'000'000'000) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  std::int64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (int place = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
         ++i, ++place, ++digits)
      if (place < 2) fraction += (text[i] - '0') * (place == 0 ? 10 : 1);
  }
  if (digits == 0 || i != text.size()) return std::nullopt;
  const std::int64_t cents = whole * 100 + fraction;
  return negative ? -cents : cents;
}

std::string Amount(std::int64_t cents) {
  std::string text = std::to_string(cents / 100) + ".";
  const std::int64_t rest = cents % 100 < 0 ? -(cents % 100) : cents % 100;
  if (rest < 10) text += "0";
  return text + std::to_string(rest);
}

// The segments in document order: loops nest their segments in the document.
void Flatten(const pugi::xml_node& node, std::vector<pugi::xml_node>& segments) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    segments.push_back(child);
    Flatten(child, segments);
  }
}

struct OpenClaim {
  ReviewedClaim claim;
  std::string total;
  std::int64_t charges = 0;
  bool charges_valid = true;
  bool subscriber_missing = false;
  std::string subscriber_data;
};

void CloseClaim(std::optional<OpenClaim>& open, std::vector<ReviewedClaim>& claims) {
  if (!open) return;
  ReviewedClaim& claim = open->claim;
  if (claim.number.empty())
    claim.reasons.push_back({"CLM", "CLM01", "", "Claim submitter's identifier is missing"});
  const auto total = Cents(open->total);
  if (!total || !open->charges_valid || *total != open->charges)
    claim.reasons.push_back(
        {"CLM", "CLM02", open->total,
         "Total claim charge amount " + open->total +
             " does not equal the sum of the service line charges " +
             (open->charges_valid ? Amount(open->charges) : std::string("(not a number)"))});
  if (open->subscriber_missing)
    claim.reasons.push_back(
        {"NM1", "NM109", open->subscriber_data, "Subscriber primary identifier is missing"});
  claims.push_back(std::move(claim));
  open.reset();
}

}  // namespace

InterchangeReview ReviewInterchange(const pugi::xml_node& document) {
  InterchangeReview review;
  std::vector<pugi::xml_node> segments;
  Flatten(document, segments);

  pugi::xml_node isa = document.child("ISA");
  review.control_number = Value(isa, "ISA13");
  if (review.control_number.empty()) return review;
  if (!NineDigits(review.control_number))
    review.envelope_errors.push_back(
        {"ISA", "ISA13", review.control_number, "Interchange control number is not nine digits"});

  long groups = 0;
  long sets_in_group = 0;
  bool in_group = false;
  bool group_failed = false;
  std::string group_why;
  std::size_t first_set_of_group = 0;
  bool in_set = false;
  long set_segments = 0;
  bool subscriber_missing = false;
  std::string subscriber_data;
  std::optional<OpenClaim> claim;
  bool iea_seen = false;

  auto reject_set = [&](ReviewedSet& set, const char* code, std::string why) {
    if (!set.accepted) return;
    set.accepted = false;
    set.ak5_code = code;
    set.why = std::move(why);
  };

  for (const pugi::xml_node& segment : segments) {
    const std::string name = segment.name();
    if (in_set) ++set_segments;
    if (name == "GS") {
      ++groups;
      in_group = true;
      sets_in_group = 0;
      first_set_of_group = review.sets.size();
      if (review.group_control.empty()) {
        review.group_type = Value(segment, "GS01");
        review.group_control = Value(segment, "GS06");
      }
    } else if (name == "ST") {
      ++sets_in_group;
      in_set = true;
      set_segments = 1;
      subscriber_missing = false;
      review.sets.push_back({Value(segment, "ST02"), Value(segment, "ST01"), true, "", ""});
    } else if (name == "NM1" && in_set && Value(segment, "NM101") == "IL") {
      subscriber_data = Value(segment, "NM109");
      subscriber_missing = subscriber_data.empty();
    } else if (name == "CLM" && in_set) {
      CloseClaim(claim, review.claims);
      claim.emplace();
      claim->claim.number = Value(segment, "CLM01");
      claim->claim.set_control = review.sets.back().control;
      claim->total = Value(segment, "CLM02");
      claim->subscriber_missing = subscriber_missing;
      claim->subscriber_data = subscriber_data;
    } else if (name == "SV1" && claim) {
      const auto charge = Cents(Value(segment, "SV102"));
      if (charge)
        claim->charges += *charge;
      else
        claim->charges_valid = false;
    } else if (name == "SE") {
      CloseClaim(claim, review.claims);
      if (!in_set) continue;
      in_set = false;
      ReviewedSet& set = review.sets.back();
      if (Value(segment, "SE01") != std::to_string(set_segments))
        reject_set(set, "4",
                   "SE01 " + Value(segment, "SE01") + " does not count the " +
                       std::to_string(set_segments) + " segments of the transaction set");
      if (Value(segment, "SE02") != set.control)
        reject_set(set, "3",
                   "SE02 " + Value(segment, "SE02") + " does not match ST02 " + set.control);
    } else if (name == "GE") {
      if (!in_group) continue;
      in_group = false;
      if (Value(segment, "GE01") != std::to_string(sets_in_group)) {
        group_failed = true;
        group_why = "GE01 " + Value(segment, "GE01") + " does not count the " +
                    std::to_string(sets_in_group) + " transaction sets of the group";
      } else if (Value(segment, "GE02") != review.group_control) {
        group_failed = true;
        group_why =
            "GE02 " + Value(segment, "GE02") + " does not match GS06 " + review.group_control;
      }
      if (group_failed)
        for (std::size_t i = first_set_of_group; i < review.sets.size(); ++i)
          reject_set(review.sets[i], "5", group_why);
    } else if (name == "IEA") {
      iea_seen = true;
      if (Value(segment, "IEA02") != review.control_number)
        review.envelope_errors.push_back(
            {"IEA", "IEA02", Value(segment, "IEA02"),
             "Interchange control number in the trailer does not match ISA13 " +
                 review.control_number});
      if (Value(segment, "IEA01") != std::to_string(groups))
        review.envelope_errors.push_back(
            {"IEA", "IEA01", Value(segment, "IEA01"),
             "Number of included functional groups does not match the " + std::to_string(groups) +
                 " groups of the interchange"});
    }
  }
  CloseClaim(claim, review.claims);
  if (in_set)
    for (ReviewedSet& set : review.sets)
      if (&set == &review.sets.back()) reject_set(set, "2", "Transaction set trailer SE missing");
  if (in_group)
    for (std::size_t i = first_set_of_group; i < review.sets.size(); ++i)
      reject_set(review.sets[i], "5", "Functional group trailer GE missing");
  if (!iea_seen)
    review.envelope_errors.push_back({"IEA", "IEA02", "", "Interchange trailer IEA missing"});
  if (groups == 0)
    review.envelope_errors.push_back({"GS", "GS06", "", "The interchange has no functional group"});
  return review;
}

}  // namespace clearinghouse_sim
