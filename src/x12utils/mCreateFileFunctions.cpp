#include "x12utils/mCreateFileFunctions.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/OsServices.h"
#include "x12utils/ProcessAppInfo.h"

namespace halcyra::x12utils::mCreateFileFunctions {
namespace {

// When a segment is written, and which qualifiers are cleared when the value they
// qualify is blank. Positions count from 0 in the builder's value list.
struct BuilderRule {
  std::vector<int> required;                        // must not be blank
  std::vector<std::pair<int, int>> clear_if_blank;  // {value, qualifier to clear}
};

// The HI qualifiers HI02_01..HI08_01 go with the codes HI02_02..HI08_02.
std::vector<std::pair<int, int>> HiQualifiers() {
  std::vector<std::pair<int, int>> pairs;
  for (int composite = 1; composite <= 7; ++composite)
    pairs.emplace_back(composite * 7 + 1, composite * 7);
  return pairs;
}

const std::map<std::string, BuilderRule>& Rules() {
  static const std::map<std::string, BuilderRule> rules = {
      {"REF", {{1}, {}}},
      {"NM1", {{2}, {{8, 7}}}},
      {"PER", {{1, 3}, {{5, 4}, {7, 6}}}},
      {"PRV", {{2}, {}}},
      {"N3", {{0}, {}}},
      {"N4", {{0}, {}}},
      {"PAT", {{}, {{5, 4}, {7, 6}}}},
      {"DTP", {{2}, {}}},
      {"PWK", {{1}, {}}},
      {"CN1", {{0, 1}, {}}},
      {"AMT", {{1}, {}}},
      {"CR1", {{2}, {}}},
      {"CR2", {{7}, {}}},
      {"CR3", {{2}, {}}},
      {"CRC", {{2}, {}}},
      {"HI", {{1}, HiQualifiers()}},
      {"SV1", {{1}, {}}},
      {"SV5", {{1}, {}}},
      {"CR5", {{1}, {}}},
      {"MEA", {{0, 1, 2}, {}}},
      {"NTE", {{1}, {}}},
      {"PS1", {{0}, {}}},
      {"LQ", {{1}, {}}},
      {"FRM", {{0}, {}}},
      {"OI", {{2}, {}}},
      {"SVD", {{1}, {}}},
      {"CAS", {{0, 1}, {}}},
  };
  return rules;
}

std::string Trimmed(const std::string& text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsBlankAt(const X12Values& values, int position) {
  return position >= static_cast<int>(values.size()) ||
         values[static_cast<std::size_t>(position)].text().find_first_not_of(' ') ==
             std::string::npos;
}

void ClearAt(X12Values& values, int position) {
  if (position < static_cast<int>(values.size()))
    values[static_cast<std::size_t>(position)].text().clear();
}

}  // namespace

X12SegmentDocument& Document() {
  static X12SegmentDocument document;
  return document;
}

void CreateX12Document(const std::string& UserName) {
  Document().Create(UserName, AppInfo().AppName, AppInfo().AppVersion, platform::OsVersionText());
}

X12SegmentDocument::Node WriteSegment(const std::string& SegmentID, const X12Values& Values) {
  return Document().WriteSegment(SegmentID, Values);
}

void TrimComposite(X12SegmentDocument::Node Element, int ComponentCount) {
  Document().TrimComposite(Element, ComponentCount);
}

long SegmentCount() {
  return Document().SegmentCount();
}
void SetSegmentCount(long count) {
  Document().SetSegmentCount(count);
}
X12SegmentDocument::Node CurrentParent() {
  return Document().CurrentParent();
}
void ResetCurrentParent() {
  Document().ResetCurrentParent();
}

std::string FinishX12Document() {
  Document().Finish();
  return Document().Xml();
}

namespace {

const BuilderRule* RuleOf(const std::string& SegmentID) {
  const auto found = Rules().find(SegmentID);
  return found == Rules().end() ? nullptr : &found->second;
}

void WriteByRule(const std::string& SegmentID, const BuilderRule* rule, X12Values Values) {
  if (rule) {
    for (int position : rule->required)
      if (IsBlankAt(Values, position)) return;
    // "0" is no amount, but "0.00" is written.
    if (SegmentID == "AMT" && Trimmed(Values[1].text()) == "0") return;
    // "@" asks for a name-less NM1.
    if (SegmentID == "NM1" && Values[2].text() == "@") Values[2].text().clear();
    for (auto [value, qualifier] : rule->clear_if_blank)
      if (IsBlankAt(Values, value)) ClearAt(Values, qualifier);
  }
  WriteSegment(SegmentID, Values);
}

}  // namespace

void AddSegment(const std::string& SegmentID, X12Values Values) {
  WriteByRule(SegmentID, RuleOf(SegmentID), std::move(Values));
}

// Each builder finds its rule once.
#define HALCYRA_DEFINE_BUILDER(ID)                     \
  void Add##ID(X12Values Values) {                     \
    static const std::string id = #ID;                 \
    static const BuilderRule* const rule = RuleOf(id); \
    WriteByRule(id, rule, std::move(Values));          \
  }
HALCYRA_X12_SEGMENT_BUILDERS(HALCYRA_DEFINE_BUILDER)
#undef HALCYRA_DEFINE_BUILDER

}  // namespace halcyra::x12utils::mCreateFileFunctions
