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

}  // namespace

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

namespace {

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

Entity EntityOf(const pugi::xml_node& nm1) {
  return {Value(nm1, "NM102"), Value(nm1, "NM103"), Value(nm1, "NM104"),
          Value(nm1, "NM105"), Value(nm1, "NM108"), Value(nm1, "NM109")};
}

bool TenDigits(const std::string& text) {
  if (text.size() != 10) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Where the reader is in an 837's hierarchy, for naming the loop of an NM1.
struct Place {
  bool in_claim = false;     // after CLM, until the next HL, CLM or SE
  bool other_payer = false;  // after an SBR of the claim (loops 2320/2330)
  bool in_lines = false;     // after an LX of the claim
};

std::string LoopOf(const std::string& entity, const Place& place) {
  struct Row {
    const char* entity;
    const char* loop;
  };
  static const Row kBeforeClaim[] = {{"41", "1000A"},  {"40", "1000B"},  {"85", "2010AA"},
                                     {"87", "2010AB"}, {"PE", "2010AC"}, {"IL", "2010BA"},
                                     {"PR", "2010BB"}, {"QC", "2010CA"}};
  static const Row kClaim[] = {{"DN", "2310A"}, {"82", "2310B"}, {"77", "2310C"},
                               {"DQ", "2310D"}, {"PW", "2310E"}, {"45", "2310F"}};
  static const Row kOtherPayer[] = {{"IL", "2330A"}, {"PR", "2330B"}, {"DN", "2330C"},
                                    {"82", "2330D"}, {"77", "2330E"}, {"DQ", "2330F"},
                                    {"85", "2330G"}};
  static const Row kLine[] = {{"82", "2420A"}, {"QB", "2420B"}, {"77", "2420C"}, {"DQ", "2420D"},
                              {"DK", "2420E"}, {"DN", "2420F"}, {"PW", "2420G"}, {"45", "2420H"}};
  auto find = [&](const auto& rows) -> std::string {
    for (const Row& row : rows)
      if (entity == row.entity) return row.loop;
    return "";
  };
  if (!place.in_claim) return find(kBeforeClaim);
  if (place.in_lines) return find(kLine);
  return place.other_payer ? find(kOtherPayer) : find(kClaim);
}

// The earliest and latest dates of a DTP*472 value (D8 "CCYYMMDD" or RD8 "CCYYMMDD-CCYYMMDD").
void AddServiceDates(const pugi::xml_node& dtp, ReviewedClaim& claim) {
  const std::string value = Value(dtp, "DTP03");
  const std::size_t dash = value.find('-');
  const std::string from = value.substr(0, dash);
  const std::string to = dash == std::string::npos ? from : value.substr(dash + 1);
  if (from.empty()) return;
  if (claim.first_service.empty() || from < claim.first_service) claim.first_service = from;
  if (claim.last_service.empty() || to > claim.last_service) claim.last_service = to;
}

struct OpenClaim {
  ReviewedClaim claim;
  std::string total;
  std::int64_t charges = 0;
  bool charges_valid = true;
  bool subscriber_missing = false;
  std::string subscriber_data;
};

// The parties of the claims to come, as the hierarchy names them.
struct Parties {
  Place place;
  Entity billing_provider;
  Entity subscriber;
  std::optional<Entity> patient;  // when not the subscriber
};

// An NPI (NM109 after NM108 "XX") must be ten digits.
std::optional<Finding> NpiFinding(const pugi::xml_node& nm1, long position, const Place& place) {
  const std::string npi = Value(nm1, "NM109");
  if (Value(nm1, "NM108") != "XX" || TenDigits(npi)) return std::nullopt;
  Finding finding("NM1", "NM109", npi, "National provider identifier " + npi + " is not ten digits",
                  Edit::kNpiNotTenDigits);
  finding.position = position;
  finding.loop = LoopOf(Value(nm1, "NM101"), place);
  finding.element_number = "67";
  return finding;
}

// An NM1 before the claim: the submitter and receiver of the first set, the billing
// provider, the subscriber, the patient.
void ReadParty(const pugi::xml_node& nm1, InterchangeReview& review, Parties& parties) {
  const std::string entity = Value(nm1, "NM101");
  const bool first_set = review.sets.size() == 1;
  if (entity == "41" && first_set) review.submitter = EntityOf(nm1);
  if (entity == "40" && first_set) review.receiver = EntityOf(nm1);
  if (entity == "85") parties.billing_provider = EntityOf(nm1);
  if (entity == "QC") parties.patient = EntityOf(nm1);
  if (entity == "IL") parties.subscriber = EntityOf(nm1);
}

void StartClaim(const pugi::xml_node& clm, std::size_t ordinal, Parties& parties,
                ReviewedClaim& claim) {
  claim.number = Value(clm, "CLM01");
  claim.ordinal = ordinal;
  claim.total = Value(clm, "CLM02");
  claim.billing_provider = parties.billing_provider;
  claim.patient = parties.patient.value_or(parties.subscriber);
  claim.patient.id_qualifier = parties.subscriber.id_qualifier;
  claim.patient.id = parties.subscriber.id;
  parties.place = {};
  parties.place.in_claim = true;
}

void ReadHeaders(const pugi::xml_node& document, InterchangeReview& review) {
  pugi::xml_node isa = document.child("ISA");
  InterchangeHeader& interchange = review.interchange;
  interchange.sender_qualifier = Value(isa, "ISA05");
  interchange.sender_id = Value(isa, "ISA06");
  interchange.receiver_qualifier = Value(isa, "ISA07");
  interchange.receiver_id = Value(isa, "ISA08");
  interchange.date = Value(isa, "ISA09");
  interchange.time = Value(isa, "ISA10");
  interchange.control = Value(isa, "ISA13");
  if (!Value(isa, "ISA15").empty()) interchange.usage = Value(isa, "ISA15");
}

void ReadGroup(const pugi::xml_node& gs, InterchangeReview& review) {
  review.group_type = Value(gs, "GS01");
  review.group_control = Value(gs, "GS06");
  review.group = {Value(gs, "GS01"), Value(gs, "GS02"), Value(gs, "GS03"), Value(gs, "GS04"),
                  Value(gs, "GS05"), Value(gs, "GS06"), Value(gs, "GS08")};
  if (review.Is5010()) review.interchange.edition = X12Edition::k5010;
}

void CloseClaim(std::optional<OpenClaim>& open, std::vector<ReviewedClaim>& claims) {
  if (!open) return;
  ReviewedClaim& claim = open->claim;
  if (claim.number.empty())
    claim.reasons.push_back(
        {"CLM", "CLM01", "", "Claim submitter's identifier is missing", Edit::kClaimNumberMissing});
  const auto total = Cents(open->total);
  if (!total || !open->charges_valid || *total != open->charges)
    claim.reasons.push_back(
        {"CLM", "CLM02", open->total,
         "Total claim charge amount " + open->total +
             " does not equal the sum of the service line charges " +
             (open->charges_valid ? Amount(open->charges) : std::string("(not a number)")),
         Edit::kChargesOutOfBalance});
  if (open->subscriber_missing)
    claim.reasons.push_back({"NM1", "NM109", open->subscriber_data,
                             "Subscriber primary identifier is missing",
                             Edit::kSubscriberIdMissing});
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
  ReadHeaders(document, review);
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
  Parties parties;
  Place& place = parties.place;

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
      if (review.group_control.empty()) ReadGroup(segment, review);
    } else if (name == "ST") {
      ++sets_in_group;
      in_set = true;
      set_segments = 1;
      subscriber_missing = false;
      place = {};
      review.sets.emplace_back();
      review.sets.back().control = Value(segment, "ST02");
      review.sets.back().code = Value(segment, "ST01");
    } else if (name == "HL" && in_set) {
      place = {};
      if (Value(segment, "HL03") == "20") parties.billing_provider = {};
      if (Value(segment, "HL03") == "22") parties.patient.reset();
    } else if (name == "NM1" && in_set) {
      if (auto finding = NpiFinding(segment, set_segments, place)) {
        reject_set(review.sets.back(), "5", finding->message);
        review.sets.back().findings.push_back(std::move(*finding));
      }
      if (place.in_claim) continue;
      ReadParty(segment, review, parties);
      if (Value(segment, "NM101") == "IL") {
        subscriber_data = Value(segment, "NM109");
        subscriber_missing = subscriber_data.empty();
      }
    } else if (name == "SBR" && place.in_claim && !place.in_lines) {
      place.other_payer = true;
    } else if (name == "LX" && place.in_claim) {
      place.in_lines = true;
    } else if (name == "DTP" && claim && place.in_claim && Value(segment, "DTP01") == "472") {
      AddServiceDates(segment, claim->claim);
    } else if (name == "CLM" && in_set) {
      CloseClaim(claim, review.claims);
      claim.emplace();
      claim->claim.set_control = review.sets.back().control;
      claim->total = Value(segment, "CLM02");
      claim->subscriber_missing = subscriber_missing;
      claim->subscriber_data = subscriber_data;
      StartClaim(segment, review.claims.size() + 1, parties, claim->claim);
    } else if (name == "SV1" && claim) {
      const auto charge = Cents(Value(segment, "SV102"));
      if (charge)
        claim->charges += *charge;
      else
        claim->charges_valid = false;
    } else if (name == "SE") {
      CloseClaim(claim, review.claims);
      place = {};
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
        review.group_error = "5";
        group_why = "GE01 " + Value(segment, "GE01") + " does not count the " +
                    std::to_string(sets_in_group) + " transaction sets of the group";
      } else if (Value(segment, "GE02") != review.group_control) {
        group_failed = true;
        review.group_error = "4";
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
  if (in_group) review.group_error = "3";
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
