#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include "Answers5010.h"

namespace clearinghouse_sim {
namespace {

// An X12 amount: no trailing zeros after the point ("700", "15.5").
std::string AmountText(std::int64_t cents) {
  const std::int64_t magnitude = cents < 0 ? -cents : cents;
  std::string text = (cents < 0 ? "-" : "") + std::to_string(magnitude / 100);
  const std::int64_t rest = magnitude % 100;
  if (rest == 0) return text;
  text += rest % 10 == 0 ? "." + std::to_string(rest / 10)
                         : (rest < 10 ? ".0" : ".") + std::to_string(rest);
  return text;
}

struct ClaimResult {
  const ReviewedClaim* claim;
  bool accepted;
  std::vector<std::string> statuses;  // STC01 composites, first one first
};

std::vector<ClaimResult> Results(const InterchangeReview& review,
                                 const std::vector<bool>& duplicates) {
  std::set<std::string> rejected_sets;
  for (const ReviewedSet& set : review.sets)
    if (!set.accepted) rejected_sets.insert(set.control);
  std::vector<ClaimResult> results;
  for (std::size_t i = 0; i < review.claims.size(); ++i) {
    const ReviewedClaim& claim = review.claims[i];
    if (rejected_sets.count(claim.set_control)) continue;  // answered by the 999
    ClaimResult result{&claim, false, {}};
    if (i < duplicates.size() && duplicates[i])
      result.statuses.push_back("A3:78");
    else
      for (const Finding& reason : claim.reasons) result.statuses.push_back(ClaimStatusOf(reason));
    result.accepted = result.statuses.empty();
    if (result.accepted) result.statuses.push_back("A2:20");
    results.push_back(std::move(result));
  }
  return results;
}

// STC01, STC10 and STC11 carry up to three statuses; more take further STC segments.
void AddStatus(const ClaimResult& result, const ReplyControl& reply,
               std::vector<std::string>& segments) {
  const std::string action = result.accepted ? "WQ" : "U";
  const std::string total = CleanX12Value(result.claim->total);
  for (std::size_t i = 0; i < result.statuses.size(); i += 3) {
    const auto status = [&](std::size_t k) {
      return i + k < result.statuses.size() ? result.statuses[i + k] : std::string();
    };
    segments.push_back(Segment(
        {"STC", status(0), reply.date, action, total, "", "", "", "", "", status(1), status(2)}));
  }
}

std::string EntityName(const std::string& code, const Entity& entity) {
  const bool has_id = !entity.id.empty();
  return Segment({"NM1", code, CleanX12Value(entity.type), CleanX12Value(entity.last),
                  CleanX12Value(entity.first), CleanX12Value(entity.middle), "", "",
                  has_id ? CleanX12Value(entity.id_qualifier) : "", CleanX12Value(entity.id)});
}

std::string ServiceDates(const ReviewedClaim& claim) {
  if (claim.first_service.empty()) return "";
  if (claim.first_service == claim.last_service)
    return "DTP*472*D8*" + CleanX12Value(claim.first_service);
  return "DTP*472*RD8*" + CleanX12Value(claim.first_service) + "-" +
         CleanX12Value(claim.last_service);
}

void AddClaim(const InterchangeReview& review, const ClaimResult& result, int provider_level,
              int level, const ReplyControl& reply, std::vector<std::string>& segments) {
  const ReviewedClaim& claim = *result.claim;
  const std::string isa13 = CleanX12Value(review.control_number);
  char ordinal[16];
  std::snprintf(ordinal, sizeof ordinal, "%05zu", claim.ordinal);
  segments.push_back("HL*" + std::to_string(level) + "*" + std::to_string(provider_level) + "*PT");
  segments.push_back(EntityName("QC", claim.patient));
  segments.push_back(Segment({"TRN", "2", CleanX12Value(claim.number)}));
  AddStatus(result, reply, segments);
  if (result.accepted) segments.push_back("REF*1K*CH" + isa13 + ordinal);
  segments.push_back("REF*D9*TRC" + isa13 + "-" + std::to_string(claim.ordinal));
  if (const std::string dates = ServiceDates(claim); !dates.empty()) segments.push_back(dates);
}

// The batch (2000B) totals: every claim's charge, and the accepted and rejected ones'.
void AddBatchStatus(const std::vector<ClaimResult>& results, const ReplyControl& reply,
                    std::vector<std::string>& segments) {
  std::int64_t accepted_sum = 0;
  std::int64_t rejected_sum = 0;
  std::size_t accepted = 0;
  for (const ClaimResult& result : results) {
    const std::int64_t cents = Cents(result.claim->total).value_or(0);
    (result.accepted ? accepted_sum : rejected_sum) += cents;
    accepted += result.accepted ? 1 : 0;
  }
  const std::size_t rejected = results.size() - accepted;
  segments.push_back("STC*A1:19*" + reply.date + "*WQ*" + AmountText(accepted_sum + rejected_sum));
  if (accepted > 0) segments.push_back("QTY*90*" + std::to_string(accepted));
  if (rejected > 0) segments.push_back("QTY*AA*" + std::to_string(rejected));
  if (accepted > 0) segments.push_back("AMT*YU*" + AmountText(accepted_sum));
  if (rejected > 0) segments.push_back("AMT*YY*" + AmountText(rejected_sum));
}

// One billing provider level (2000C) per provider, in the order of its first claim.
std::vector<std::vector<const ClaimResult*>> ByProvider(const std::vector<ClaimResult>& results) {
  std::map<std::string, std::size_t> index;
  std::vector<std::vector<const ClaimResult*>> groups;
  for (const ClaimResult& result : results) {
    const Entity& provider = result.claim->billing_provider;
    const std::string key = provider.id_qualifier + "\n" + provider.id + "\n" + provider.last +
                            "\n" + provider.first + "\n" + provider.middle;
    auto [at, added] = index.emplace(key, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(&result);
  }
  return groups;
}

}  // namespace

std::string ClaimStatusOf(const Finding& finding) {
  switch (finding.edit) {
    case Edit::kChargesOutOfBalance:
      return "A7:400";  // claim is out of balance
    case Edit::kSubscriberIdMissing:
      return "A6:164:IL";  // entity's contract/member number: the subscriber
    case Edit::kNpiNotTenDigits:
      return "A7:562:85";  // entity's national provider identifier
    case Edit::kClaimNumberMissing:
    case Edit::kEnvelope:
      break;
  }
  return "A6:21";  // missing or invalid information
}

std::vector<std::string> ClaimAcknowledgement(const InterchangeReview& review,
                                              const std::vector<bool>& duplicates,
                                              const ReplyControl& reply) {
  const std::vector<ClaimResult> results = Results(review, duplicates);
  if (results.empty()) return {};
  const InterchangeHeader header = ReplyInterchange(review, reply);
  const GroupHeader group = ReplyGroup(review, reply, "HN", "005010X214");
  const std::string reference = "277CA" + header.control;
  std::vector<std::string> segments = {
      IsaSegment(header),
      GsSegment(group),
      "ST*277*0001*005010X214",
      "BHT*0085*08*" + reference + "*" + reply.date + "*" + reply.time + "*TH",
      "HL*1**20*1",
      EntityName("PR", review.receiver),
      "TRN*1*" + reference,
      "DTP*050*D8*" + reply.date,
      "DTP*009*D8*" + reply.date,
      "HL*2*1*21*1",
      EntityName("41", review.submitter),
      Segment({"TRN", "2", CleanX12Value(review.control_number)})};
  AddBatchStatus(results, reply, segments);
  int level = 2;
  for (const auto& claims : ByProvider(results)) {
    const int provider_level = ++level;
    segments.push_back("HL*" + std::to_string(provider_level) + "*2*19*1");
    segments.push_back(EntityName("85", claims.front()->claim->billing_provider));
    for (const ClaimResult* result : claims)
      AddClaim(review, *result, provider_level, ++level, reply, segments);
  }
  segments.push_back(SeSegment(segments, 2, "0001"));
  segments.push_back(GeSegment(group, 1));
  segments.push_back(IeaSegment(header, 1));
  return segments;
}

}  // namespace clearinghouse_sim
