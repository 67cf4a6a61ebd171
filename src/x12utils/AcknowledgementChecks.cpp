#include "x12utils/AcknowledgementChecks.h"

#include <charconv>

#include "x12utils/X12Values.h"

namespace halcyra::x12utils::guide {
namespace {

constexpr SegmentKey kAK2 = KeyOf("AK2");
constexpr SegmentKey kIK3 = KeyOf("IK3");
constexpr SegmentKey kIK5 = KeyOf("IK5");
constexpr SegmentKey kAK9 = KeyOf("AK9");
constexpr SegmentKey kTRN = KeyOf("TRN");
constexpr SegmentKey kSTC = KeyOf("STC");
constexpr SegmentKey kQTY = KeyOf("QTY");
constexpr SegmentKey kAMT = KeyOf("AMT");

// A count; nullopt for anything but digits (the table reports those).
std::optional<long long> Count(std::string_view text) {
  long long count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return count;
}

// The totals a level states, by their qualifiers: accepted and rejected counts, then
// accepted and rejected amounts.
constexpr std::string_view kQualifiers[4][2] = {{"90", "QA"}, {"AA", "QC"}, {"YU", ""}, {"YY", ""}};
constexpr std::string_view kWhat[4] = {"claims accepted", "claims rejected", "accepted",
                                       "rejected"};

}  // namespace

void ImplementationAcknowledgementChecks::Segment(const CompiledLoop* /*loop*/,
                                                  const X12Segment& segment, ProblemLog& log) {
  const SegmentKey key = segment.key;
  if (key == kAK2) {
    ++sets_;
    set_errors_ = false;
  } else if (key == kIK3) {
    set_errors_ = true;
  } else if (key == kIK5) {
    SetVerdict(segment, log);
  } else if (key == kAK9) {
    GroupVerdict(segment, log);
  }
}

void ImplementationAcknowledgementChecks::SetVerdict(const X12Segment& segment, ProblemLog& log) {
  const std::string_view verdict = segment.Element(1).Text();
  if (verdict == "A" || verdict == "E") ++accepted_;
  if (verdict == "A" && set_errors_)
    log.Add("IK501",
            "'A' accepts the set outright, but errors are reported for it (IK3): E "
            "(accepted with errors) or R");
}

void ImplementationAcknowledgementChecks::GroupVerdict(const X12Segment& segment, ProblemLog& log) {
  const std::string_view verdict = segment.Element(1).Text();
  const auto received = Count(segment.Element(3).Text());
  const auto accepted = Count(segment.Element(4).Text());
  if (!received || !accepted) return;
  if (*received == sets_ && *accepted != accepted_)
    log.Add("AK904", "says " + std::to_string(*accepted) + " sets accepted; " +
                         std::to_string(accepted_) + " of the " + std::to_string(sets_) +
                         " sets answered are accepted (IK5 A or E)");
  if (*received == 0) return;
  const bool all = *accepted == *received, none = *accepted == 0;
  const std::string_view expected = all ? "A or E" : none ? "R (or M, W, X)" : "P";
  const bool fits = all    ? verdict == "A" || verdict == "E"
                    : none ? verdict == "R" || verdict == "M" || verdict == "W" || verdict == "X"
                           : verdict == "P";
  if (!fits)
    log.Add("AK901", "'" + std::string(verdict) + "' does not fit " + std::to_string(*accepted) +
                         " of " + std::to_string(*received) + " sets accepted (expected " +
                         std::string(expected) + ")");
}

void ClaimAcknowledgementChecks::Segment(const CompiledLoop* loop, const X12Segment& segment,
                                         ProblemLog& /*log*/) {
  if (!loop) return;
  const SegmentKey key = segment.key;
  if (loop->id == "2200D" && key == kTRN) {
    claim_status_seen_ = false;
  } else if (loop->id == "2200D" && key == kSTC && !claim_status_seen_) {
    claim_status_seen_ = true;
    Claim(segment);
  } else if ((key == kQTY || key == kAMT) && loop->id == receiver_.loop) {
    Record(receiver_, segment);
  } else if ((key == kQTY || key == kAMT) && loop->id == provider_.loop) {
    Record(provider_, segment);
  }
}

void ClaimAcknowledgementChecks::Record(Totals& totals, const X12Segment& segment) {
  const std::string_view qualifier = segment.Element(1).Text();
  for (std::size_t i = 0; i < 4; ++i) {
    if (qualifier != kQualifiers[i][0] && qualifier != kQualifiers[i][1]) continue;
    const std::string_view value = segment.Element(2).Text();
    totals.stated[i] = i < 2 ? Count(value) : Cents(value);
    totals.segments[i] = segment.number;
  }
}

void ClaimAcknowledgementChecks::Claim(const X12Segment& segment) {
  const std::string_view action = segment.Element(3).Text();
  if (action != "WQ" && action != "U") return;  // the table reports the code
  const std::size_t rejected = action == "U" ? 1 : 0;
  const auto charge = Cents(segment.Element(4).Text());
  for (Totals* totals : {&receiver_, &provider_}) {
    ++totals->counted[rejected];
    if (charge)
      totals->counted[2 + rejected] += *charge;
    else
      totals->charges_known = false;
  }
}

void ClaimAcknowledgementChecks::LoopEnd(const CompiledLoop& loop, ProblemLog& log) {
  if (loop.id == "2000C") {
    Compare(provider_, log);
    provider_ = Totals("2200C");
  } else if (loop.id == "2000B") {
    Compare(receiver_, log);
    receiver_ = Totals("2200B");
  }
}

void ClaimAcknowledgementChecks::Compare(const Totals& totals, ProblemLog& log) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (!totals.stated[i] || *totals.stated[i] == totals.counted[i]) continue;
    if (i >= 2 && !totals.charges_known) continue;
    const std::string segment = i < 2 ? "QTY" : "AMT";
    const auto shown = [i](long long value) {
      return i < 2 ? std::to_string(value) : MoneyText(value);
    };
    log.AddAt(totals.loop, ProblemLog::Label(segment, totals.segments[i]), segment + "02",
              "says " + shown(*totals.stated[i]) + " " + std::string(kWhat[i]) +
                  "; the claims under it come to " + shown(totals.counted[i]) +
                  " (each claim's first STC: STC03 WQ accepted, U rejected" +
                  (i >= 2 ? ", STC04 its charge)" : ")"));
  }
}

}  // namespace halcyra::x12utils::guide
