#include "x12utils/ClaimChecks005010.h"

#include <algorithm>
#include <cctype>

#include "x12utils/X12Values.h"

namespace halcyra::x12utils::guide {
namespace {

constexpr SegmentKey kHI = KeyOf("HI");
constexpr SegmentKey kDTP = KeyOf("DTP");
constexpr SegmentKey kN3 = KeyOf("N3");
constexpr SegmentKey kN4 = KeyOf("N4");

// The first day ICD-10 codes are reported.
constexpr std::string_view kIcd10Begins = "20151001";

// The qualifier of HI01 and the ones HI02 on may pair with it.
struct Pairing {
  std::string_view first;
  std::string_view others;
};
constexpr Pairing kPairings[] = {{"ABK", "ABF"}, {"BK", "BF"}, {"BP", "BO"}, {"BG", "BG"}};

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// ICD-10-CM without its dot: a letter, a digit, then letters or digits; 3 to 7 long.
bool IsIcd10(std::string_view code) {
  const auto alphanumeric = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z');
  };
  return code.size() >= 3 && code.size() <= 7 && code[0] >= 'A' && code[0] <= 'Z' &&
         std::isdigit(static_cast<unsigned char>(code[1])) &&
         std::all_of(code.begin() + 2, code.end(), alphanumeric);
}

// A street address names no post office box, lock box or the like.
bool IsMailbox(std::string_view line) {
  std::string squeezed;
  for (const char c : line)
    if (std::isalnum(static_cast<unsigned char>(c)))
      squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string_view box : {"POBOX", "POSTOFFICEBOX", "LOCKBOX", "POBX"})
    if (squeezed.find(box) != std::string::npos) return true;
  return squeezed.starts_with("BOX") || squeezed.starts_with("PMB");
}

}  // namespace

void ClaimChecks005010::Segment(const CompiledLoop* loop, const X12Segment& segment,
                                ProblemLog& log) {
  if (!loop) return;
  const SegmentKey key = segment.key;
  if (key == kHI && loop->id == "2300") {
    Diagnoses(segment, log);
  } else if (key == kDTP && loop->id == "2400") {
    ServiceDate(segment);
  } else if (key == kN3 && loop->id == "2010AA") {
    for (std::size_t n = 1; n <= 2; ++n)
      if (IsMailbox(segment.Element(n).Text()))
        log.Add(ProblemLog::ElementName("N3", static_cast<int>(n)),
                Quoted(segment.Element(n).Text()) +
                    " is a post office or lock box; the billing provider's address is where it "
                    "practises (a box belongs in the pay-to address, 2010AB)");
  } else if (key == kN4 && (loop->id == "2010AA" || loop->id == "2310C" || loop->id == "2420C")) {
    const std::string_view zip = segment.Element(3).Text();
    // Other lengths are reported as no ZIP code at all.
    if (zip.size() == 5 && AllDigits(zip) && segment.Element(4).Empty())
      log.Add("N403", Quoted(zip) + " has 5 digits; this address needs its nine-digit ZIP code");
  }
}

void ClaimChecks005010::Diagnoses(const X12Segment& segment, ProblemLog& log) {
  any_hi_ = true;
  const std::string_view first = ComponentOf(segment.Element(1).Text(), 1, component_separator_);
  const auto pairing = std::find_if(std::begin(kPairings), std::end(kPairings),
                                    [&](const Pairing& p) { return p.first == first; });
  if (pairing == std::end(kPairings)) return;  // the table reports the code
  const bool diagnoses = first == "ABK" || first == "BK";
  if (diagnoses && diagnosis_qualifier_.empty()) {
    diagnosis_qualifier_ = std::string(first);
    diagnosis_segment_ = segment.number;
  }
  for (std::size_t n = 1; n < segment.elements.size(); ++n) {
    const std::string_view text = segment.elements[n].Text();
    const std::string_view qualifier = ComponentOf(text, 1, component_separator_);
    const std::string_view code = ComponentOf(text, 2, component_separator_);
    const auto position = static_cast<int>(n);
    if (text.empty()) continue;
    if (n > 1 && qualifier != pairing->others)
      log.Add(ProblemLog::ElementName("HI", position, 1),
              Quoted(qualifier) + " does not go with HI01-1 " + Quoted(first) + " (expected " +
                  std::string(pairing->others) + ")");
    else if ((qualifier == "ABK" || qualifier == "ABF") && !IsIcd10(code))
      log.Add(ProblemLog::ElementName("HI", position, 2),
              Quoted(code) +
                  " is not an ICD-10 code: a letter, a digit, then letters or digits, 3 to 7 "
                  "characters without a dot");
  }
}

void ClaimChecks005010::ServiceDate(const X12Segment& segment) {
  if (segment.Element(1).Text() != "472") return;
  const std::string_view value = segment.Element(3).Text();
  if (value.size() < 8 || !AllDigits(value.substr(0, 8))) return;  // reported as no date
  const std::string_view to = value.substr(value.size() - 8);      // a range's end
  if (to > last_service_) last_service_ = std::string(to);
}

void ClaimChecks005010::LoopEnd(const CompiledLoop& loop, ProblemLog& log) {
  if (loop.id == "2300") EndClaim(log);
}

void ClaimChecks005010::EndClaim(ProblemLog& log) {
  const std::string label = ProblemLog::Label("HI", diagnosis_segment_);
  if (diagnosis_qualifier_.empty() && any_hi_)
    log.AddAt("2300", "HI", "",
              "Health Care Diagnosis Code (HI*ABK, or HI*BK before ICD-10) is required but "
              "missing");
  else if (diagnosis_qualifier_ == "BK" && last_service_ >= kIcd10Begins)
    log.AddAt("2300", label, "HI01-1",
              "'BK' is an ICD-9 qualifier, but the claim has a service on " + last_service_ +
                  ", on or after " + std::string(kIcd10Begins) + ", when ICD-10 (ABK) applies");
  else if (diagnosis_qualifier_ == "ABK" && !last_service_.empty() && last_service_ < kIcd10Begins)
    log.AddAt("2300", label, "HI01-1",
              "'ABK' is an ICD-10 qualifier, but every service of the claim is before " +
                  std::string(kIcd10Begins) + ", when ICD-9 (BK) applies");
  diagnosis_qualifier_.clear();
  diagnosis_segment_ = 0;
  any_hi_ = false;
  last_service_.clear();
}

}  // namespace halcyra::x12utils::guide
