#include "x12utils/X12Validator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "x12utils/X12Characters.h"

namespace halcyra::x12utils {
namespace {

// ---- The rules, as tables -------------------------------------------------------

enum class Type : std::uint8_t { kAN, kID, kN0, kR, kDT, kTM };

// One element or component of a segment. `loops` limits the rule to the loops
// named (space-separated, empty for all); `codes` is the code list of an ID element
// (space-separated, empty for any code of the right size).
struct ElementRule {
  const char* segment;
  int element;
  int component;  // 0 for a simple element
  Type type;
  int min;
  int max;
  bool mandatory;
  const char* codes = "";
  const char* loops = "";
};

constexpr const char* kRelationships =
    "01 04 05 07 10 15 17 18 19 20 21 22 23 24 29 32 33 36 39 40 41 43 53 G8";
constexpr const char* kFilingCodes =
    "09 10 11 12 13 14 15 16 AM BL CH CI DS HM LI LM MA MB MC OF TV VA WC ZZ";
constexpr const char* kDateQualifiers =
    "011 050 090 091 096 296 297 304 431 435 438 439 444 453 454 455 461 463 472 480 481 484 "
    "573 607 738 739";

using enum Type;
const ElementRule kElementRules[] = {
    {"GS", 1, 0, kID, 2, 2, true, "HC"},
    {"GS", 2, 0, kAN, 2, 15, true},
    {"GS", 3, 0, kAN, 2, 15, true},
    {"GS", 4, 0, kDT, 8, 8, true},
    {"GS", 5, 0, kTM, 4, 8, true},
    {"GS", 6, 0, kN0, 1, 9, true},
    {"GS", 7, 0, kID, 1, 2, true, "X"},
    {"GS", 8, 0, kAN, 1, 12, true, "004010X098A1"},
    {"ST", 1, 0, kID, 3, 3, true, "837"},
    {"ST", 2, 0, kAN, 4, 9, true},
    {"BHT", 1, 0, kID, 4, 4, true, "0019"},
    {"BHT", 2, 0, kID, 2, 2, true, "00 18"},
    {"BHT", 3, 0, kAN, 1, 30, true},
    {"BHT", 4, 0, kDT, 8, 8, true},
    {"BHT", 5, 0, kTM, 4, 8, true},
    {"BHT", 6, 0, kID, 2, 2, true, "CH RP"},
    {"REF", 1, 0, kID, 2, 3, true},
    {"REF", 2, 0, kAN, 1, 30, true},
    {"REF", 1, 0, kID, 2, 3, true, "87", "HEADER"},
    {"REF", 1, 0, kID, 2, 3, true, "0B 1B 1C 1D 1H EI G2 LU N5 SY X5", "2310B 2420A"},
    {"REF", 1, 0, kID, 2, 3, true, "0B 1A 1B 1C 1D 1G 1H G2 LU N5 TJ X4 X5", "2310D 2420C"},
    {"REF", 1, 0, kID, 2, 3, true, "1W 23 IG SY", "2010BA 2010CA 2330A"},
    {"NM1", 1, 0, kID, 2, 3, true, "40 41 45 77 82 85 87 DK DN DQ FA IL LI PR PW QB QC TL"},
    {"NM1", 1, 0, kID, 2, 3, true, "77 FA LI TL", "2310D 2420C"},
    {"NM1", 2, 0, kID, 1, 1, true, "1 2"},
    {"NM1", 3, 0, kAN, 1, 35, false},
    {"NM1", 4, 0, kAN, 1, 25, false},
    {"NM1", 5, 0, kAN, 1, 25, false},
    {"NM1", 7, 0, kAN, 1, 10, false},
    {"NM1", 8, 0, kID, 1, 2, false, "24 34 46 FI MI PI XV XX ZZ"},
    {"NM1", 9, 0, kAN, 2, 80, false},
    {"PER", 1, 0, kID, 2, 2, true, "IC"},
    {"PER", 2, 0, kAN, 1, 60, false},
    {"PER", 3, 0, kID, 2, 2, true, "TE EM FX EX"},
    {"PER", 4, 0, kAN, 1, 80, true},
    {"PER", 5, 0, kID, 2, 2, false, "TE EM FX EX"},
    {"PER", 6, 0, kAN, 1, 80, false},
    {"PER", 7, 0, kID, 2, 2, false, "TE EM FX EX"},
    {"PER", 8, 0, kAN, 1, 80, false},
    {"N3", 1, 0, kAN, 1, 55, true},
    {"N3", 2, 0, kAN, 1, 55, false},
    {"N4", 1, 0, kAN, 2, 30, true},
    {"N4", 2, 0, kID, 2, 2, false},
    {"N4", 3, 0, kID, 3, 15, false},
    {"HL", 1, 0, kAN, 1, 12, true},
    {"HL", 2, 0, kAN, 1, 12, false},
    {"HL", 3, 0, kID, 1, 2, true, "20 22 23"},
    {"HL", 4, 0, kID, 1, 1, false, "0 1"},
    {"PRV", 1, 0, kID, 2, 2, true, "BI PE PT RF"},
    {"PRV", 2, 0, kID, 2, 3, true, "ZZ"},
    {"PRV", 3, 0, kAN, 1, 30, true},
    {"SBR", 1, 0, kID, 1, 1, true, "P S T"},
    {"SBR", 2, 0, kID, 2, 2, false, kRelationships},
    {"SBR", 2, 0, kID, 2, 2, false, "18", "2000B"},
    {"SBR", 3, 0, kAN, 1, 30, false},
    {"SBR", 4, 0, kAN, 1, 60, false},
    {"SBR", 5, 0, kID, 1, 3, false, "12 13 14 15 16 41 42 43 47", "2000B"},
    {"SBR", 5, 0, kID, 1, 3, false, "AP C1 CP GP HM IP LD LT MB MC MI MP OT PP SP", "2320"},
    {"SBR", 9, 0, kID, 1, 2, true, kFilingCodes},
    {"PAT", 1, 0, kID, 2, 2, false, kRelationships},
    {"PAT", 5, 0, kID, 2, 3, false, "D8"},
    {"PAT", 6, 0, kDT, 8, 8, false},
    {"PAT", 7, 0, kID, 2, 2, false, "01"},
    {"PAT", 8, 0, kR, 1, 10, false},
    {"PAT", 9, 0, kID, 1, 1, false, "Y"},
    {"DMG", 1, 0, kID, 2, 3, false, "D8"},
    {"DMG", 2, 0, kDT, 8, 8, false},
    {"DMG", 3, 0, kID, 1, 1, false, "F M U"},
    {"CLM", 1, 0, kAN, 1, 38, true},
    {"CLM", 2, 0, kR, 1, 18, true},
    {"CLM", 5, 1, kAN, 2, 2, true},
    {"CLM", 5, 3, kID, 1, 1, true, "1 6 7 8"},
    {"CLM", 6, 0, kID, 1, 1, true, "N Y"},
    {"CLM", 7, 0, kID, 1, 1, true, "A B C"},
    {"CLM", 8, 0, kID, 1, 1, true, "N W Y"},
    {"CLM", 9, 0, kID, 1, 1, true, "A I M N O Y"},
    {"CLM", 10, 0, kID, 1, 1, false, "B C M P S"},
    {"CLM", 11, 1, kID, 2, 3, false, "AA AB AP EM OA"},
    {"CLM", 11, 2, kID, 2, 3, false, "AA AB AP EM OA"},
    {"CLM", 11, 3, kID, 2, 3, false, "AA AB AP EM OA"},
    {"CLM", 11, 4, kID, 2, 2, false},
    {"CLM", 11, 5, kID, 2, 3, false},
    {"CLM", 12, 0, kID, 2, 3, false, "02 03 05 09"},
    {"CLM", 16, 0, kID, 1, 1, false, "P"},
    {"DTP", 1, 0, kID, 3, 3, true, kDateQualifiers},
    {"DTP", 2, 0, kID, 2, 3, true, "D8 RD8"},
    {"CN1", 1, 0, kID, 2, 2, true, "01 02 03 04 05 06 09"},
    {"CN1", 2, 0, kR, 1, 18, true},
    {"AMT", 1, 0, kID, 1, 3, true, "AAE B6 D F5 NE"},
    {"AMT", 2, 0, kR, 1, 18, true},
    {"NTE", 1, 0, kID, 3, 3, true, "ADD CER DCP PMT TPO"},
    {"NTE", 2, 0, kAN, 1, 80, true},
    {"CR1", 1, 0, kID, 2, 2, false, "LB"},
    {"CR1", 2, 0, kR, 1, 10, false},
    {"CR1", 3, 0, kID, 1, 1, true, "I R T X"},
    {"CR1", 4, 0, kID, 1, 1, false, "A B C D E"},
    {"CR1", 5, 0, kID, 2, 2, false, "DH"},
    {"CR1", 6, 0, kR, 1, 15, false},
    {"CR1", 9, 0, kAN, 1, 80, false},
    {"CR1", 10, 0, kAN, 1, 80, false},
    {"CR2", 8, 0, kID, 1, 1, true, "A C D E F G M"},
    {"CR2", 10, 0, kAN, 1, 80, false},
    {"CR2", 12, 0, kID, 1, 1, false, "N Y"},
    {"CRC", 1, 0, kID, 2, 2, true, "07 09 11 75"},
    {"CRC", 2, 0, kID, 1, 1, true, "N Y"},
    {"CRC", 3, 0, kID, 2, 3, true},
    {"HI", 1, 1, kID, 2, 3, true, "BK"},
    {"HI", 1, 2, kAN, 3, 5, true},
    {"HI", 2, 1, kID, 2, 3, false, "BF"},
    {"HI", 3, 1, kID, 2, 3, false, "BF"},
    {"HI", 4, 1, kID, 2, 3, false, "BF"},
    {"HI", 5, 1, kID, 2, 3, false, "BF"},
    {"HI", 6, 1, kID, 2, 3, false, "BF"},
    {"HI", 7, 1, kID, 2, 3, false, "BF"},
    {"HI", 8, 1, kID, 2, 3, false, "BF"},
    {"LX", 1, 0, kN0, 1, 6, true},
    {"SV1", 1, 1, kID, 2, 2, true, "HC"},
    {"SV1", 1, 2, kAN, 1, 48, true},
    {"SV1", 1, 3, kAN, 2, 2, false},
    {"SV1", 1, 4, kAN, 2, 2, false},
    {"SV1", 1, 5, kAN, 2, 2, false},
    {"SV1", 1, 6, kAN, 2, 2, false},
    {"SV1", 2, 0, kR, 1, 18, true},
    {"SV1", 3, 0, kID, 2, 2, true, "MJ UN"},
    {"SV1", 4, 0, kR, 1, 15, true},
    {"SV1", 5, 0, kAN, 1, 2, false},
    {"SV1", 7, 1, kN0, 1, 2, true},
    {"SV1", 9, 0, kID, 1, 1, false, "Y"},
    {"SV1", 12, 0, kID, 1, 1, false, "Y"},
    {"SV5", 1, 1, kID, 2, 2, true, "HC"},
    {"SV5", 2, 0, kID, 2, 2, true, "DA"},
    {"SV5", 3, 0, kR, 1, 15, true},
    {"SV5", 4, 0, kR, 1, 18, false},
    {"SV5", 5, 0, kR, 1, 18, false},
    {"SV5", 6, 0, kID, 1, 1, false, "1 4 6"},
    {"PWK", 1, 0, kID, 2, 2, true, "CT"},
    {"PWK", 2, 0, kID, 1, 2, true, "AB AD AF AG NS"},
    {"CR3", 1, 0, kID, 1, 1, true, "I R S"},
    {"CR3", 2, 0, kID, 2, 2, true, "MO"},
    {"CR3", 3, 0, kR, 1, 15, true},
    {"CR5", 1, 0, kID, 1, 1, true, "I R S"},
    {"CR5", 2, 0, kR, 1, 15, true},
    {"CR5", 12, 0, kID, 1, 1, false, "E R S"},
    {"MEA", 1, 0, kID, 2, 2, true, "OG TR"},
    {"MEA", 2, 0, kID, 1, 3, true, "HT R1 R2 R3 R4"},
    {"MEA", 3, 0, kR, 1, 20, true},
    {"PS1", 1, 0, kAN, 1, 30, true},
    {"PS1", 2, 0, kR, 1, 18, true},
    {"LQ", 1, 0, kID, 2, 2, true, "UT"},
    {"LQ", 2, 0, kAN, 1, 30, true},
    {"FRM", 1, 0, kAN, 1, 20, true},
    {"FRM", 2, 0, kID, 1, 1, false, "N W Y"},
    {"FRM", 3, 0, kAN, 1, 30, false},
    {"FRM", 4, 0, kDT, 8, 8, false},
    {"FRM", 5, 0, kR, 1, 6, false},
    {"OI", 3, 0, kID, 1, 1, true, "N W Y"},
    {"OI", 4, 0, kID, 1, 1, false, "B C M P S"},
    {"OI", 6, 0, kID, 1, 1, true, "A I M N O Y"},
    {"SVD", 1, 0, kAN, 2, 80, true},
    {"SVD", 2, 0, kR, 1, 18, true},
    {"SVD", 3, 1, kID, 2, 2, true, "HC"},
    {"SVD", 3, 2, kAN, 1, 48, true},
    {"SVD", 5, 0, kR, 1, 15, false},
    {"CAS", 1, 0, kID, 1, 2, true, "CO CR OA PI PR"},
    {"CAS", 2, 0, kID, 1, 5, true},
    {"CAS", 3, 0, kR, 1, 18, true},
    {"SE", 1, 0, kN0, 1, 10, true},
    {"SE", 2, 0, kAN, 4, 9, true},
    {"GE", 1, 0, kN0, 1, 6, true},
    {"GE", 2, 0, kN0, 1, 9, true},
    {"IEA", 1, 0, kN0, 1, 5, true},
    {"IEA", 2, 0, kN0, 9, 9, true},
};

// The segments each loop must hold (its first segment included).
struct LoopRule {
  const char* loop;
  const char* segments;
};
constexpr LoopRule kLoopRules[] = {
    {"1000A", "NM1 PER"},    {"1000B", "NM1"},
    {"2010AA", "NM1 N3 N4"}, {"2000B", "HL SBR"},
    {"2010BA", "NM1"},       {"2010BB", "NM1"},
    {"2000C", "HL PAT"},     {"2010CA", "NM1 N3 N4 DMG"},
    {"2300", "CLM HI"},      {"2320", "SBR OI"},
    {"2330A", "NM1"},        {"2330B", "NM1"},
    {"2400", "LX SV1 DTP"},  {"2430", "SVD DTP"},
};

// Each CRC category's own condition codes.
struct ConditionCodes {
  const char* category;
  const char* codes;
};
constexpr ConditionCodes kConditionCodes[] = {
    {"07", "01 04 05 06 07 08 09 12"},
    {"75", "IH"},
    {"09", "38 ZV"},
    {"11", "38 ZV"},
};

// ---- Helpers --------------------------------------------------------------------

bool InList(std::string_view list, std::string_view code) {
  while (!list.empty()) {
    const auto space = list.find(' ');
    if (list.substr(0, space) == code) return true;
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return false;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDate(std::string_view text) {
  if (text.size() != 8 || !AllDigits(text)) return false;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(4, 2)));
  const int day = std::stoi(std::string(text.substr(6, 2)));
  if (year < 1800 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[static_cast<std::size_t>(month - 1)]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

bool IsTime(std::string_view text) {
  if ((text.size() != 4 && text.size() != 6 && text.size() != 8) || !AllDigits(text)) return false;
  return std::stoi(std::string(text.substr(0, 2))) < 24 &&
         std::stoi(std::string(text.substr(2, 2))) < 60;
}

// A decimal amount in cents; nullopt when it is no number or has more than two
// decimals' worth of cents.
std::optional<long long> Cents(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if ((whole.empty() && fraction.empty()) || (!whole.empty() && !AllDigits(whole)) ||
      (!fraction.empty() && !AllDigits(fraction)) || whole.size() > 15)
    return std::nullopt;
  long long cents = 0;
  if (!whole.empty()) std::from_chars(whole.data(), whole.data() + whole.size(), cents);
  cents *= 100;
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    if (i < 2)
      cents += (fraction[i] - '0') * (i == 0 ? 10 : 1);
    else if (fraction[i] != '0')
      return std::nullopt;
  }
  return negative ? -cents : cents;
}

bool IsNumber(std::string_view text, Type type) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (type == kN0) return AllDigits(text);
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return AllDigits(text);
  const std::string_view whole = text.substr(0, dot), fraction = text.substr(dot + 1);
  return (whole.empty() || AllDigits(whole)) && (fraction.empty() || AllDigits(fraction)) &&
         !(whole.empty() && fraction.empty());
}

// Digits of a number without sign and decimal point, as X12 counts a numeric length.
std::size_t NumericLength(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// The NPI's Luhn check digit, with the card issuer prefix 80840.
bool IsNpi(std::string_view npi) {
  if (npi.size() != 10 || !AllDigits(npi)) return false;
  int sum = 24;  // the prefix's share
  for (int i = 8; i >= 0; --i) {
    int digit = npi[static_cast<std::size_t>(i)] - '0';
    if ((8 - i) % 2 == 0) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return (10 - sum % 10) % 10 == npi[9] - '0';
}

// ---- The checking -------------------------------------------------------------

using RulesById = std::unordered_map<std::string_view, std::vector<const ElementRule*>>;

const RulesById& ElementRulesById() {
  static const RulesById kRules = [] {
    RulesById by_id;
    for (const ElementRule& rule : kElementRules) by_id[rule.segment].push_back(&rule);
    return by_id;
  }();
  return kRules;
}

// The state of one pass over an interchange.
class Checker {
 public:
  explicit Checker(std::vector<X12Problem>& problems) : problems_(problems) {}

  void Run(std::string_view text);
  // The same in parts: Begin with the start of the text (at least its ISA), then
  // Segments with runs of whole segments, then End.
  bool Begin(std::string_view text) { return CheckEnvelope(text); }
  void Segments(std::string_view text);
  void End();
  char Terminator() const { return terminator_; }

 private:
  struct LoopInstance {
    std::string name;
    std::string segments;  // " ID ID ..." seen in it
    std::size_t first_segment = 0;
  };

  void Problem(std::string_view element, std::string what) {
    problems_.push_back({claim_, loop_,
                         std::string(elements_[0]) + " (" + std::to_string(number_) + ")",
                         std::string(element), std::move(what)});
  }
  void ProblemAt(std::string claim, std::string loop, std::string segment, std::string what) {
    problems_.push_back(
        {std::move(claim), std::move(loop), std::move(segment), {}, std::move(what)});
  }

  std::string_view Element(std::size_t n) const {
    return n < elements_.size() ? elements_[n] : std::string_view();
  }
  std::string_view Component(std::size_t n, std::size_t c) const;
  std::string Name(int element, int component) const;

  bool CheckEnvelope(std::string_view text);
  void Segment();
  void EnterLoop();
  void OpenLoop(std::string name);
  void CloseLoop(std::size_t from_depth);
  void CheckElements();
  void CheckSegmentRules();
  void EndClaim();
  void EndTransaction();

  std::vector<X12Problem>& problems_;
  char element_separator_ = '*';
  char component_separator_ = ':';
  char terminator_ = '~';
  std::vector<std::string_view> elements_;
  std::size_t number_ = 0;  // the segment's number in the interchange

  // Where we are.
  std::string loop_ = "ISA";
  std::string claim_;
  std::vector<LoopInstance> loops_;  // open loops, outermost first
  std::string interchange_control_, group_control_, transaction_control_, interchange_date_;
  long groups_ = 0, transactions_ = 0, transaction_segments_ = 0;
  bool in_transaction_ = false;

  // The transaction's HL numbers and their levels, and the last HL.
  std::unordered_map<std::string, std::string> hl_levels_;
  long last_hl_ = 0;
  std::map<std::string, bool> hl_children_;  // HL01 -> HL04 says "1"
  std::set<std::string> hl_parents_;         // the HL01s named by an HL02

  // The claim's figures.
  bool in_claim_ = false;
  std::optional<long long> claim_charge_;
  long long line_charges_ = 0;
  bool line_charges_known_ = true;
  std::uint32_t diagnoses_ = 0;  // bit n: HI0n holds a diagnosis
  long lines_ = 0;
  bool accident_ = false, accident_date_ = false;
  std::string claim_loop_;
  std::optional<long long> other_paid_;  // 2320 AMT*D
  long long line_paid_ = 0;              // sum of SVD02
  bool any_svd_ = false;
  // The line's figures, for the 2430 balance.
  std::optional<long long> line_charge_;
  std::optional<long long> svd_paid_;
  long long line_adjusted_ = 0;
  std::size_t svd_number_ = 0;
  void EndLineAdjudication();
};

std::string_view Checker::Component(std::size_t n, std::size_t c) const {
  std::string_view element = Element(n);
  for (std::size_t i = 1; i < c; ++i) {
    const auto at = element.find(component_separator_);
    if (at == std::string_view::npos) return {};
    element.remove_prefix(at + 1);
  }
  return element.substr(0, element.find(component_separator_));
}

std::string Checker::Name(int element, int component) const {
  std::string name(elements_[0]);
  if (element < 10) name += '0';
  name += std::to_string(element);
  if (component > 0) name += "-" + std::to_string(component);
  return name;
}

// ISA: fixed widths, and the delimiters it declares.
bool Checker::CheckEnvelope(std::string_view text) {
  if (text.size() < 106 || text.substr(0, 3) != "ISA") {
    ProblemAt({}, "ISA", "ISA (1)", "the interchange does not start with a 106-character ISA");
    return false;
  }
  element_separator_ = text[3];
  component_separator_ = text[104];
  terminator_ = text[105];
  static constexpr std::array<int, 16> kWidths{2, 10, 2, 10, 2, 15, 2, 15, 6, 4, 1, 5, 9, 1, 1, 1};
  std::size_t at = 4;
  for (std::size_t i = 0; i < kWidths.size(); ++i) {
    const auto width = static_cast<std::size_t>(kWidths[i]);
    const char after = i + 1 < kWidths.size() ? element_separator_ : terminator_;
    if (at + width >= text.size() || (i + 1 < kWidths.size() && text[at + width] != after)) {
      const std::string name = (i + 1 < 10 ? "ISA0" : "ISA") + std::to_string(i + 1);
      problems_.push_back(
          {{}, "ISA", "ISA (1)", name, "must be exactly " + std::to_string(width) + " characters"});
      return false;
    }
    at += width + 1;
  }
  return true;
}

void Checker::Run(std::string_view text) {
  if (!Begin(text)) return;
  Segments(text);
  End();
}

void Checker::Segments(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(terminator_, at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view segment = text.substr(at, end - at);
    at = end + 1;
    while (!segment.empty() && (segment.front() == '\n' || segment.front() == '\r'))
      segment.remove_prefix(1);
    if (segment.empty()) continue;
    elements_.clear();
    for (std::size_t from = 0;;) {
      const auto separator = segment.find(element_separator_, from);
      elements_.push_back(segment.substr(from, separator - from));
      if (separator == std::string_view::npos) break;
      from = separator + 1;
    }
    ++number_;
    Segment();
  }
}

void Checker::End() {
  if (in_transaction_) {
    ProblemAt(claim_, loop_, "SE", "the transaction set has no SE");
    EndTransaction();
  }
  if (interchange_control_.empty() || loop_ != "IEA")
    ProblemAt({}, "IEA", "IEA", "the interchange does not end with IEA");
}

void Checker::OpenLoop(std::string name) {
  // A loop closes its siblings and their children: loops nest by their numbers' first
  // digits ("2300" in "2000B"), so keep only the open loops that contain it.
  auto contains = [](const std::string& outer, const std::string& inner) {
    if (outer == "HEADER") return true;
    if (outer.starts_with("2000")) return inner.starts_with("201") && inner[4] == outer[4];
    if (outer == "2300") return inner != "2300" && (inner[1] == '3' || inner[1] == '4');
    if (outer == "2320") return inner == "2330A" || inner == "2330B";
    if (outer == "2400") return inner[1] == '4' && inner != "2400";
    return false;
  };
  std::size_t keep = 0;
  while (keep < loops_.size() && contains(loops_[keep].name, name)) ++keep;
  CloseLoop(keep);
  loops_.push_back({name, "", number_});
  loop_ = std::move(name);
}

void Checker::CloseLoop(std::size_t from_depth) {
  while (loops_.size() > from_depth) {
    const LoopInstance& closing = loops_.back();
    for (const LoopRule& rule : kLoopRules) {
      if (closing.name != rule.loop) continue;
      std::string_view required = rule.segments;
      while (!required.empty()) {
        const auto space = required.find(' ');
        const std::string_view id = required.substr(0, space);
        if (closing.segments.find(" " + std::string(id) + " ") == std::string::npos)
          ProblemAt(claim_, closing.name, std::string(id),
                    "loop " + closing.name + " starting at segment " +
                        std::to_string(closing.first_segment) + " has no " + std::string(id));
        if (space == std::string_view::npos) break;
        required.remove_prefix(space + 1);
      }
    }
    if (closing.name == "2430") EndLineAdjudication();
    loops_.pop_back();
  }
}

// Which loop the segment opens, if any.
void Checker::EnterLoop() {
  const std::string_view id = elements_[0];
  const std::string_view qualifier = Element(1);
  if (id == "ST") {
    loops_.clear();
    OpenLoop("HEADER");
  } else if (id == "HL") {
    const std::string_view level = Element(3);
    OpenLoop(level == "20" ? "2000A" : level == "22" ? "2000B" : level == "23" ? "2000C" : "2000?");
  } else if (id == "CLM") {
    OpenLoop("2300");
  } else if (id == "LX") {
    OpenLoop("2400");
  } else if (id == "SBR" && in_claim_) {
    OpenLoop("2320");
  } else if (id == "SVD") {
    OpenLoop("2430");
  } else if (id == "LQ") {
    OpenLoop("2440");
  } else if (id == "NM1") {
    const bool in_line = loop_.starts_with("24");
    const bool other_payer = loop_.starts_with("2320") || loop_.starts_with("2330");
    std::string name;
    if (qualifier == "41")
      name = "1000A";
    else if (qualifier == "40")
      name = "1000B";
    else if (qualifier == "85")
      name = "2010AA";
    else if (qualifier == "87")
      name = "2010AB";
    else if (qualifier == "IL")
      name = other_payer ? "2330A" : "2010BA";
    else if (qualifier == "PR")
      name = other_payer ? "2330B" : "2010BB";
    else if (qualifier == "QC")
      name = "2010CA";
    else if (qualifier == "DN" || qualifier == "DQ")
      name = "2310A";
    else if (qualifier == "82")
      name = in_line ? "2420A" : "2310B";
    else if (qualifier == "QB")
      name = in_line ? "2420B" : "2310C";
    else if (InList("77 FA LI TL", qualifier))
      name = in_line ? "2420C" : "2310D";
    else if (qualifier == "DK")
      name = "2420E";
    else
      name = loop_;
    if (name != loop_ || qualifier == "IL" || qualifier == "PR") OpenLoop(name);
  }
  if (!loops_.empty()) {
    std::string& seen = loops_.back().segments;
    seen += ' ';
    seen += id;
    seen += ' ';
  }
}

void Checker::CheckElements() {
  const std::string_view id = elements_[0];
  // Every value's characters, whatever the segment.
  for (std::size_t n = 1; n < elements_.size(); ++n) {
    for (const char c : elements_[n]) {
      if (c == component_separator_) continue;
      if (!IsX12ValueCharacter(static_cast<unsigned char>(c))) {
        Problem(Name(static_cast<int>(n), 0), "holds a character outside the X12 character sets");
        break;
      }
    }
    if (!elements_[n].empty() && (elements_[n].front() == ' ' || elements_[n].back() == ' '))
      Problem(Name(static_cast<int>(n), 0), "has leading or trailing spaces");
  }
  const auto found = ElementRulesById().find(id);
  if (found == ElementRulesById().end()) {
    if (id != "ISA") Problem({}, "is not a segment of the 837 Professional");
    return;
  }
  for (const ElementRule* rule : found->second) {
    if (*rule->loops && !InList(rule->loops, loop_)) continue;
    const auto n = static_cast<std::size_t>(rule->element);
    const std::string_view value =
        rule->component > 0 ? Component(n, static_cast<std::size_t>(rule->component)) : Element(n);
    // Named only for a problem: most values pass.
    const auto name = [this, rule] { return Name(rule->element, rule->component); };
    if (value.empty()) {
      if (rule->mandatory) Problem(name(), "is required but missing");
      continue;
    }
    const std::size_t length =
        rule->type == kR || rule->type == kN0 ? NumericLength(value) : value.size();
    switch (rule->type) {
      case kN0:
      case kR:
        if (!IsNumber(value, rule->type)) {
          Problem(name(), "'" + std::string(value) + "' is not a number");
          continue;
        }
        break;
      case kDT:
        if (!IsDate(value)) {
          Problem(name(), "'" + std::string(value) + "' is not a date (CCYYMMDD)");
          continue;
        }
        break;
      case kTM:
        if (!IsTime(value)) {
          Problem(name(), "'" + std::string(value) + "' is not a time (HHMM)");
          continue;
        }
        break;
      default:
        break;
    }
    if (length < static_cast<std::size_t>(rule->min) ||
        length > static_cast<std::size_t>(rule->max))
      Problem(name(), "'" + std::string(value) + "' is " + std::to_string(length) +
                          " characters long, not " + std::to_string(rule->min) +
                          (rule->min == rule->max ? "" : "-" + std::to_string(rule->max)));
    else if (rule->type == kID && *rule->codes && !InList(rule->codes, value))
      Problem(name(), "'" + std::string(value) + "' is not one of the codes " + rule->codes);
  }
}

void Checker::EndLineAdjudication() {
  if (svd_paid_ && line_charge_ && *line_charge_ - line_adjusted_ != *svd_paid_)
    ProblemAt(claim_, "2430", "SVD (" + std::to_string(svd_number_) + ")",
              "the line's charge less its adjustments (CAS) is not the paid amount SVD02");
  svd_paid_.reset();
  line_adjusted_ = 0;
}

void Checker::EndClaim() {
  if (!in_claim_) return;
  // The claim's own loops first, while the claim is named.
  std::size_t depth = loops_.size();
  while (depth > 0 &&
         (loops_[depth - 1].name.starts_with("23") || loops_[depth - 1].name.starts_with("24")))
    --depth;
  CloseLoop(depth);
  if (lines_ == 0) ProblemAt(claim_, "2300", "LX", "the claim has no service line");
  if (claim_charge_ && line_charges_known_ && *claim_charge_ != line_charges_)
    ProblemAt(claim_, "2300", "CLM", "CLM02 is not the sum of the lines' charges (SV102)");
  if (accident_ && !accident_date_)
    ProblemAt(claim_, "2300", "DTP",
              "an accident cause (CLM11 AA or OA) needs the accident date (DTP*439)");
  if (other_paid_ && any_svd_ && *other_paid_ != line_paid_)
    ProblemAt(claim_, "2320", "AMT",
              "the other payer's paid amount (AMT*D) is not the sum of the lines' SVD02");
  in_claim_ = false;
  claim_.clear();
}

void Checker::EndTransaction() {
  CloseLoop(0);
  EndClaim();
  for (const auto& [number, children] : hl_children_)
    if (children != (hl_parents_.count(number) > 0))
      ProblemAt({}, "2000", "HL " + number,
                children ? "HL04 says 1 but no HL has it as parent"
                         : "HL04 says 0 but an HL has it as parent");
  hl_children_.clear();
  hl_parents_.clear();
  in_transaction_ = false;
}

void Checker::Segment() {
  const std::string_view id = elements_[0];
  if (in_transaction_) ++transaction_segments_;
  if (id == "ISA") {
    interchange_control_ = std::string(Element(13));
    loop_ = "ISA";
    return;
  }
  if (id == "GS") {
    ++groups_;
    transactions_ = 0;
    group_control_ = std::string(Element(6));
    interchange_date_ = std::string(Element(4));
    loop_ = "GS";
    CheckElements();
    return;
  }
  if (id == "ST") {
    if (in_transaction_) EndTransaction();
    in_transaction_ = true;
    ++transactions_;
    transaction_segments_ = 1;
    transaction_control_ = std::string(Element(2));
    hl_levels_.clear();
    last_hl_ = 0;
    lines_ = 0;
  }
  // A claim ends at the next claim or the next subscriber or patient.
  if (id == "CLM" || id == "HL") EndClaim();
  if (id == "SE" || id == "GE" || id == "IEA") {
    if (id == "SE") {
      if (!in_transaction_) Problem({}, "SE without ST");
      CloseLoop(0);
      EndClaim();
      loop_ = "SE";
      CheckElements();
      if (Element(1) != std::to_string(transaction_segments_))
        Problem("SE01", "says " + std::string(Element(1)) + " segments, the transaction set has " +
                            std::to_string(transaction_segments_));
      if (Element(2) != transaction_control_) Problem("SE02", "is not ST02");
      EndTransaction();
    } else if (id == "GE") {
      loop_ = "GE";
      CheckElements();
      if (Element(1) != std::to_string(transactions_))
        Problem("GE01", "says " + std::string(Element(1)) + " transaction sets, the group has " +
                            std::to_string(transactions_));
      if (Element(2) != group_control_) Problem("GE02", "is not GS06");
    } else {
      loop_ = "IEA";
      CheckElements();
      if (Element(1) != std::to_string(groups_)) Problem("IEA01", "is not the number of groups");
      if (Element(2) != interchange_control_) Problem("IEA02", "is not ISA13");
    }
    return;
  }
  EnterLoop();
  if (id == "CLM") {
    in_claim_ = true;
    claim_ = std::string(Element(1));
    claim_charge_ = Cents(Element(2));
    line_charges_ = 0;
    line_charges_known_ = true;
    diagnoses_ = 0;
    lines_ = 0;
    other_paid_.reset();
    line_paid_ = 0;
    any_svd_ = false;
    accident_date_ = false;
    accident_ = false;
    for (std::size_t c = 1; c <= 3; ++c)
      if (InList("AA OA", Component(11, c))) accident_ = true;
  }
  CheckElements();
  CheckSegmentRules();
}

// The rules that look across elements and segments.
void Checker::CheckSegmentRules() {
  const std::string_view id = elements_[0];
  if (id == "HL") {
    const std::string number(Element(1)), parent(Element(2)), level(Element(3));
    if (number != std::to_string(last_hl_ + 1))
      Problem("HL01", "is " + number + ", not " + std::to_string(last_hl_ + 1));
    last_hl_ = std::atol(number.c_str());
    static const std::unordered_map<std::string, std::string> kParentLevel{
        {"20", ""}, {"22", "20"}, {"23", "22"}};
    const auto expected = kParentLevel.find(level);
    if (expected != kParentLevel.end()) {
      if (expected->second.empty()) {
        if (!parent.empty()) Problem("HL02", "an information source has no parent");
      } else {
        const auto found = hl_levels_.find(parent);
        if (found == hl_levels_.end())
          Problem("HL02", "'" + parent + "' names no earlier HL");
        else if (found->second != expected->second)
          Problem("HL02", "the parent of level " + level + " must be of level " + expected->second);
      }
    }
    hl_children_[number] = Element(4) == "1";
    if (!parent.empty()) hl_parents_.insert(parent);
    hl_levels_[number] = level;
  } else if (id == "NM1") {
    if (Element(8) == "XX" && !IsNpi(Element(9)))
      Problem("NM109", "'" + std::string(Element(9)) + "' is not an NPI (check digit)");
    if (!Element(9).empty() && Element(8).empty()) Problem("NM108", "NM109 needs its qualifier");
    if (Element(2) == "2" && (!Element(4).empty() || !Element(5).empty()))
      Problem("NM104", "an organisation has no first or middle name");
    if (Element(2) == "1" && Element(3).empty()) Problem("NM103", "a person needs a last name");
  } else if (id == "PER") {
    for (std::size_t q = 3; q <= 7; q += 2)
      if (Element(q) == "TE" && (Element(q + 1).size() != 10 || !AllDigits(Element(q + 1))))
        Problem(Name(static_cast<int>(q + 1), 0),
                "'" + std::string(Element(q + 1)) + "' is not a ten-digit phone number");
  } else if (id == "N4") {
    const std::string_view zip = Element(3);
    if (!zip.empty() && !((zip.size() == 5 || zip.size() == 9) && AllDigits(zip)))
      Problem("N403", "'" + std::string(zip) + "' is not a ZIP code of 5 or 9 digits");
  } else if (id == "DMG" || id == "PAT") {
    const std::size_t q = id == "DMG" ? 1 : 5;
    if (Element(q).empty() != Element(q + 1).empty())
      Problem(Name(static_cast<int>(q), 0), "the date qualifier and its date go together");
  } else if (id == "DTP") {
    const std::string_view value = Element(3);
    if (Element(2) == "RD8") {
      const auto dash = value.find('-');
      if (dash == std::string_view::npos || !IsDate(value.substr(0, dash)) ||
          !IsDate(value.substr(dash + 1)) || value.substr(dash + 1) < value.substr(0, dash))
        Problem("DTP03", "'" + std::string(value) + "' is not a date range (CCYYMMDD-CCYYMMDD)");
    } else if (!IsDate(value)) {
      Problem("DTP03", "'" + std::string(value) + "' is not a date (CCYYMMDD)");
    }
    if (Element(1) == "439") accident_date_ = true;
    const std::string_view last =
        value.substr(value.find('-') == std::string_view::npos ? 0 : value.find('-') + 1);
    if (!interchange_date_.empty() && InList("472 439 431 454 304 573", Element(1)) &&
        last.size() == 8 && last > std::string_view(interchange_date_))
      Problem("DTP03", "'" + std::string(value) + "' is after the interchange date");
  } else if (id == "HI") {
    for (std::size_t n = 1; n < elements_.size() && n < 32; ++n)
      if (!Component(n, 2).empty()) diagnoses_ |= 1u << n;
  } else if (id == "LX") {
    ++lines_;
    if (Element(1) != std::to_string(lines_))
      Problem("LX01", "is " + std::string(Element(1)) + ", not " + std::to_string(lines_));
    line_charge_.reset();
  } else if (id == "SV1") {
    line_charge_ = Cents(Element(2));
    if (line_charge_)
      line_charges_ += *line_charge_;
    else
      line_charges_known_ = false;
    for (std::size_t c = 1; c <= 4; ++c) {
      const std::string_view pointer = Component(7, c);
      if (pointer.empty()) continue;
      const long at =
          AllDigits(pointer) && pointer.size() <= 2 ? std::stol(std::string(pointer)) : 0;
      if (at < 1 || at > 31 || (diagnoses_ & (1u << at)) == 0)
        Problem(Name(7, static_cast<int>(c)),
                "diagnosis pointer " + std::string(pointer) + " points at no diagnosis in HI");
    }
  } else if (id == "CRC") {
    for (const ConditionCodes& codes : kConditionCodes)
      if (Element(1) == codes.category)
        for (std::size_t n = 3; n < elements_.size() && n <= 7; ++n)
          if (!Element(n).empty() && !InList(codes.codes, Element(n)))
            Problem(Name(static_cast<int>(n), 0), "'" + std::string(Element(n)) +
                                                      "' is not a condition of category " +
                                                      codes.category);
  } else if (id == "AMT") {
    if (Element(1) == "D" && loop_ == "2320") other_paid_ = Cents(Element(2));
  } else if (id == "SVD") {
    svd_paid_ = Cents(Element(2));
    svd_number_ = number_;
    any_svd_ = true;
    if (svd_paid_) line_paid_ += *svd_paid_;
  } else if (id == "CAS" && loop_ == "2430") {
    for (std::size_t n = 3; n < elements_.size(); n += 3)
      if (const auto amount = Cents(Element(n))) line_adjusted_ += *amount;
  }
}

}  // namespace

std::string X12Problem::Line() const {
  std::string line;
  if (!claim.empty()) line += "claim " + claim + ", ";
  line += "loop " + loop + ", " + segment;
  if (!element.empty()) line += ", " + element;
  return line + ": " + what;
}

std::vector<X12Problem> ValidateX12(std::string_view text) {
  std::vector<X12Problem> problems;
  Checker(problems).Run(text);
  return problems;
}

std::vector<X12Problem> ValidateX12(const X12SegmentDocument& document) {
  // The text is checked as it is written, a run of whole segments at a time, so a
  // large interchange's X12 text never exists whole.
  constexpr std::size_t kEnvelopeText = 4096;
  std::vector<X12Problem> problems;
  Checker checker(problems);
  std::string pending;
  bool begun = false;
  bool stopped = false;
  document.WriteX12([&](std::string_view piece) {
    if (stopped) return;
    pending += piece;
    if (!begun) {
      if (pending.size() < kEnvelopeText) return;
      begun = true;
      if (!checker.Begin(pending)) {
        stopped = true;
        return;
      }
    }
    const std::size_t last = pending.rfind(checker.Terminator());
    if (last == std::string::npos) return;
    checker.Segments(std::string_view(pending).substr(0, last + 1));
    pending.erase(0, last + 1);
  });
  if (stopped || (!begun && !checker.Begin(pending))) return problems;
  checker.Segments(pending);
  checker.End();
  return problems;
}

}  // namespace halcyra::x12utils
