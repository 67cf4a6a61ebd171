#include "x12utils/ClaimChecks.h"

#include <algorithm>

#include "x12utils/X12Values.h"

namespace halcyra::x12utils::guide {
namespace {

constexpr SegmentKey kGS = KeyOf("GS");
constexpr SegmentKey kCLM = KeyOf("CLM");
constexpr SegmentKey kHI = KeyOf("HI");
constexpr SegmentKey kLX = KeyOf("LX");
constexpr SegmentKey kSV1 = KeyOf("SV1");
constexpr SegmentKey kPS1 = KeyOf("PS1");
constexpr SegmentKey kAMT = KeyOf("AMT");
constexpr SegmentKey kSBR = KeyOf("SBR");
constexpr SegmentKey kNM1 = KeyOf("NM1");
constexpr SegmentKey kSVD = KeyOf("SVD");
constexpr SegmentKey kCAS = KeyOf("CAS");
constexpr SegmentKey kDTP = KeyOf("DTP");
constexpr SegmentKey kDMG = KeyOf("DMG");
constexpr SegmentKey kPAT = KeyOf("PAT");
constexpr SegmentKey kPER = KeyOf("PER");
constexpr SegmentKey kN4 = KeyOf("N4");

// The service and event dates a payer refuses in the future.
constexpr std::string_view kPastDates[] = {"472", "439", "431", "454", "304", "573"};

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// A date (or date range, or date and time) by its format qualifier.
bool Fits(std::string_view format, std::string_view value) {
  if (format == "D8") return value.size() == 8 && IsDate(value);
  if (format == "RD8") return IsDateRange(value);
  if (format == "DT")
    return value.size() == 12 && IsDate(value.substr(0, 8)) && IsTime(value.substr(8));
  return true;
}

}  // namespace

void ClaimChecks::Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) {
  const SegmentKey key = segment.key;
  if (key == kGS) interchange_date_ = segment.Element(4).Text();
  // A segment without a place still counts where it can: an SV1 out of order is still
  // the line's charge.
  switch (key) {
    case kCLM:
    case kHI:
      Claim(segment, log);
      break;
    case kLX:
    case kSV1:
    case kPS1:
      Line(segment, log);
      break;
    case kSVD:
    case kCAS:
      Adjudication(segment, log);
      break;
    case kAMT:
      if (loop) Amount(*loop, segment, log);
      break;
    case kDTP:
    case kDMG:
    case kPAT:
      Dates(segment, log);
      break;
    case kSBR:
      if (loop && loop->id == "2320") other_payers_.emplace_back();
      break;
    case kNM1:
    case kPER:
    case kN4:
      Identifiers(loop, segment, log);
      break;
    default:
      break;
  }
}

void ClaimChecks::Claim(const X12Segment& segment, ProblemLog& /*log*/) {
  if (segment.Id() == "HI") {
    // Pointers point at diagnoses, not at the conditions or procedures other HIs hold.
    const std::string_view qualifier =
        ComponentOf(segment.Element(1).Text(), 1, component_separator_);
    if (qualifier != "BK" && qualifier != "ABK") return;
    for (std::size_t n = 1; n < segment.elements.size() && n < 32; ++n)
      if (!ComponentOf(segment.elements[n].Text(), 2, component_separator_).empty())
        diagnoses_ |= 1u << n;
    return;
  }
  claim_segment_ = segment.number;
  charge_ = Cents(segment.Element(2).Text());
  line_charges_ = 0;
  charges_known_ = true;
  diagnoses_ = 0;
  lines_ = 0;
  purchased_total_.reset();
  purchased_lines_ = 0;
  any_purchased_line_ = false;
  other_payers_.clear();
  unknown_payer_ = false;
}

void ClaimChecks::Line(const X12Segment& segment, ProblemLog& log) {
  const std::string_view id = segment.Id();
  if (id == "LX") {
    ++lines_;
    if (segment.Element(1).Text() != std::to_string(lines_))
      log.Add("LX01",
              "is " + std::string(segment.Element(1).Text()) + ", not " + std::to_string(lines_));
    line_charge_.reset();
  } else if (id == "PS1") {
    any_purchased_line_ = true;
    purchased_lines_ += Cents(segment.Element(2).Text()).value_or(0);
  } else {
    line_charge_ = Cents(segment.Element(2).Text());
    if (line_charge_)
      line_charges_ += *line_charge_;
    else
      charges_known_ = false;
    const std::string_view pointers = segment.Element(7).Text();
    for (int c = 1; c <= 4; ++c) {
      const std::string_view pointer = ComponentOf(pointers, c, component_separator_);
      if (pointer.empty()) continue;
      const int at =
          AllDigits(pointer) && pointer.size() <= 2 ? std::stoi(std::string(pointer)) : 0;
      if (at < 1 || at > 31 || (diagnoses_ & (1u << at)) == 0)
        log.Add(ProblemLog::ElementName("SV1", 7, c),
                "diagnosis pointer " + std::string(pointer) + " points at no diagnosis in HI");
    }
  }
}

void ClaimChecks::Adjudication(const X12Segment& segment, ProblemLog& log) {
  if (segment.Id() == "CAS") {
    for (std::size_t n = 3; n < segment.elements.size(); n += 3)
      adjusted_ += Cents(segment.elements[n].Text()).value_or(0);
    return;
  }
  adjudication_segment_ = segment.number;
  adjusted_ = 0;
  line_paid_ = Cents(segment.Element(2).Text());
  const std::string_view payer = segment.Element(1).Text();
  const auto found = std::find_if(other_payers_.begin(), other_payers_.end(),
                                  [&](const OtherPayer& other) { return other.id == payer; });
  if (found == other_payers_.end()) {
    // Without a payer, what each payer paid on the lines cannot be told.
    unknown_payer_ = true;
    // An other payer whose name loop is missing is reported as missing already.
    const bool unnamed = std::any_of(other_payers_.begin(), other_payers_.end(),
                                     [](const OtherPayer& other) { return other.id.empty(); });
    if (!unnamed)
      log.Add("SVD01", Quoted(payer) + " is not one of the claim's other payers (2330B NM109)");
    return;
  }
  found->any_line = true;
  found->lines_paid += line_paid_.value_or(0);
}

void ClaimChecks::Amount(const CompiledLoop& loop, const X12Segment& segment, ProblemLog& /*log*/) {
  const std::string_view qualifier = segment.Element(1).Text();
  if (qualifier == "NE" && loop.id == "2300") {
    purchased_total_ = Cents(segment.Element(2).Text());
    purchased_segment_ = segment.number;
  } else if (qualifier == "D" && loop.id == "2320" && !other_payers_.empty()) {
    other_payers_.back().paid = Cents(segment.Element(2).Text());
    other_payers_.back().paid_segment = segment.number;
  }
}

void ClaimChecks::Dates(const X12Segment& segment, ProblemLog& log) {
  const std::string_view id = segment.Id();
  // The format qualifier and the date it formats.
  const std::size_t format = id == "DTP" ? 2 : id == "DMG" ? 1 : 5;
  const std::string_view qualifier = segment.Element(format).Text();
  const std::string_view value = segment.Element(format + 1).Text();
  if (qualifier.empty() || value.empty()) return;
  const auto name = [&] { return ProblemLog::ElementName(id, static_cast<int>(format + 1)); };
  if (!Fits(qualifier, value)) {
    log.Add(name(), Quoted(value) + " is not a date of format " + std::string(qualifier));
    return;
  }
  if (id != "DTP" || interchange_date_.size() != 8) return;
  const std::string_view event = segment.Element(1).Text();
  const std::string_view last = value.substr(value.size() - std::min<std::size_t>(8, value.size()));
  if (std::find(std::begin(kPastDates), std::end(kPastDates), event) != std::end(kPastDates) &&
      qualifier != "DT" && last > std::string_view(interchange_date_))
    log.Add(name(), Quoted(value) + " is after the interchange date " + interchange_date_);
}

void ClaimChecks::Identifiers(const CompiledLoop* loop, const X12Segment& segment,
                              ProblemLog& log) {
  const std::string_view id = segment.Id();
  if (id == "NM1") {
    if (loop && loop->id == "2330B" && !other_payers_.empty())
      other_payers_.back().id = segment.Element(9).Text();
    // An empty NM109 is reported as missing.
    if (segment.Element(8).Text() == "XX" && !segment.Element(9).Empty() &&
        !IsNpi(segment.Element(9).Text()))
      log.Add("NM109", Quoted(segment.Element(9).Text()) + " is not an NPI (check digit)");
  } else if (id == "PER") {
    for (std::size_t q = 3; q <= 7; q += 2) {
      const std::string_view number = segment.Element(q + 1).Text();
      if (segment.Element(q).Text() == "TE" && (number.size() != 10 || !AllDigits(number)))
        log.Add(ProblemLog::ElementName("PER", static_cast<int>(q + 1)),
                Quoted(number) + " is not a ten-digit phone number");
    }
  } else {
    const std::string_view zip = segment.Element(3).Text();
    const std::string_view country = segment.Element(4).Text();
    if (!zip.empty() && (country.empty() || country == "US") &&
        !((zip.size() == 5 || zip.size() == 9) && AllDigits(zip)))
      log.Add("N403", Quoted(zip) + " is not a ZIP code of 5 or 9 digits");
  }
}

void ClaimChecks::LoopEnd(const CompiledLoop& loop, ProblemLog& log) {
  if (loop.id == "2430") {
    if (line_paid_ && line_charge_ && *line_charge_ - adjusted_ != *line_paid_)
      log.AddAt(loop.id, ProblemLog::Label("SVD", adjudication_segment_), "SVD02",
                "the line's charge " + MoneyText(*line_charge_) + " less its adjustments (CAS) " +
                    MoneyText(adjusted_) + " is not the paid amount " + MoneyText(*line_paid_));
    line_paid_.reset();
  } else if (loop.id == "2300") {
    EndClaim(log);
  }
}

void ClaimChecks::EndClaim(ProblemLog& log) {
  if (charge_ && charges_known_ && lines_ > 0 && *charge_ != line_charges_)
    log.AddAt("2300", ProblemLog::Label("CLM", claim_segment_), "CLM02",
              "is " + MoneyText(*charge_) + ", but the lines' charges (SV102) add up to " +
                  MoneyText(line_charges_));
  if (purchased_total_ && *purchased_total_ != purchased_lines_)
    log.AddAt("2300", ProblemLog::Label("AMT", purchased_segment_), "AMT02",
              "the purchased services' total (AMT*NE) is " + MoneyText(*purchased_total_) +
                  ", but their charges (PS102) add up to " + MoneyText(purchased_lines_));
  else if (!purchased_total_ && any_purchased_line_ && purchased_total_required_)
    log.AddAt("2300", "AMT", "",
              "the purchased services' total (AMT*NE) is missing; their charges (PS102) add up "
              "to " +
                  MoneyText(purchased_lines_));
  for (const OtherPayer& payer : other_payers_) {
    if (unknown_payer_ || !payer.paid || !payer.any_line || *payer.paid == payer.lines_paid)
      continue;
    log.AddAt("2320", ProblemLog::Label("AMT", payer.paid_segment), "AMT02",
              "other payer " + payer.id + " paid " + MoneyText(*payer.paid) +
                  " (AMT*D), but its line adjudications (SVD02) add up to " +
                  MoneyText(payer.lines_paid));
  }
}

}  // namespace halcyra::x12utils::guide
