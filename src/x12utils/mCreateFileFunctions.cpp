#include "x12utils/mCreateFileFunctions.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/OsServices.h"
#include "platform/Text.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/X12Characters.h"

namespace halcyra::x12utils::mCreateFileFunctions {
namespace {

// When a segment is written, and which qualifiers are cleared when the value they
// qualify is blank. Positions count from 0 in the builder's value list. A segment
// without a rule is always written as it is.
struct BuilderRule {
  std::vector<int> required;                        // must not be blank
  std::vector<std::pair<int, int>> clear_if_blank;  // {value, qualifier to clear}
  std::vector<int> any_of = {};                     // at least one not blank
};

// The HI qualifiers HI02_01..HI08_01 go with the codes HI02_02..HI08_02.
std::vector<std::pair<int, int>> HiQualifiers() {
  std::vector<std::pair<int, int>> pairs;
  for (int composite = 1; composite <= 7; ++composite)
    pairs.emplace_back(composite * 7 + 1, composite * 7);
  return pairs;
}

const std::map<std::string, BuilderRule>& Rules() {
  static const std::map<std::string, BuilderRule> kRules = {
      {"REF", {{1}, {}}},
      {"NM1", {{2}, {{8, 7}}}},
      {"PER", {{1, 3}, {{5, 4}, {7, 6}}}},
      {"PRV", {{2}, {}}},
      {"N3", {{0}, {}}},
      {"N4", {{0}, {}}},
      {"PAT", {{}, {{5, 4}, {7, 6}}}},
      // A date qualifier without its date breaks DMG's pairing rule.
      {"DMG", {{}, {{1, 0}}}},
      {"DTP", {{2}, {}}},
      {"PWK", {{1}, {}}},
      {"CN1", {{0, 1}, {}}},
      {"AMT", {{1}, {}}},
      {"CR1", {{2}, {}}},
      // 5010 has no transport code: its ambulance segment stands on the reason.
      {"CR1 by reason", {{3}, {}}},
      {"CR2", {{7}, {}}},
      {"CR3", {{2}, {}}},
      {"CRC", {{2}, {}}},
      {"HI", {{1}, HiQualifiers()}},
      {"SV1", {{1}, {}}},
      {"SV5", {{1, 3}, {}}},  // SV503, the quantity, is mandatory
      {"CR5", {{1}, {}}},
      {"MEA", {{0, 1, 2}, {}}},
      {"NTE", {{1}, {}}},
      {"PS1", {{0}, {}}},
      {"LQ", {{1}, {}}},
      {"FRM", {{0}, {}, {1, 2, 3, 4}}},  // an answer of one of the four kinds
      {"OI", {{2}, {}}},
      {"SVD", {{1}, {}}},
      {"CAS", {{0, 1}, {}}},
  };
  return kRules;
}

bool IsBlankAt(const X12Values& values, int position) {
  return position >= static_cast<int>(values.size()) ||
         platform::IsBlank(values[static_cast<std::size_t>(position)].text());
}

void ClearAt(X12Values& values, int position) {
  if (position < static_cast<int>(values.size()))
    values[static_cast<std::size_t>(position)].text().clear();
}

// A segment builder's ID and rule, found once per builder.
struct Builder {
  explicit Builder(const char* segment_id, const char* rule_name = nullptr) : id(segment_id) {
    const auto found = Rules().find(rule_name ? rule_name : id);
    rule = found == Rules().end() ? nullptr : &found->second;
  }
  std::string id;
  const BuilderRule* rule;
};

void WriteByRule(X12SegmentDocument& document, const Builder& builder, X12Values values) {
  // ISA is fixed-width and carries the component separator itself.
  if (builder.id != "ISA")
    for (X12Value& value : values)
      if (!IsCleanX12Value(value.text())) value.text() = CleanX12Value(value.text());
  if (const BuilderRule* rule = builder.rule) {
    for (int position : rule->required)
      if (IsBlankAt(values, position)) return;
    if (!rule->any_of.empty() &&
        std::all_of(rule->any_of.begin(), rule->any_of.end(),
                    [&](int position) { return IsBlankAt(values, position); }))
      return;
    // "0" is no amount, but "0.00" is written.
    if (builder.id == "AMT" && platform::Trim(values[1].text()) == "0") return;
    // "@" asks for a name-less NM1.
    if (builder.id == "NM1" && values[2].text() == "@") values[2].text().clear();
    for (auto [value, qualifier] : rule->clear_if_blank)
      if (IsBlankAt(values, value)) ClearAt(values, qualifier);
  }
  // A segment with no element left is no segment.
  bool empty = true;
  for (int i = 0; i < static_cast<int>(values.size()) && empty; ++i) empty = IsBlankAt(values, i);
  if (empty) return;
  document.WriteSegment(builder.id, values);
}

}  // namespace

void CreateX12Document(X12SegmentDocument& Document, const std::string& UserName) {
  const ProcessAppInfo app = AppInfo();
  Document.Create(UserName, app.AppName, app.AppVersion, platform::OsVersionText());
}

X12SegmentDocument::Node WriteSegment(X12SegmentDocument& Document, const std::string& SegmentID,
                                      const X12Values& Values) {
  return Document.WriteSegment(SegmentID, Values);
}

void TrimComposite(X12SegmentDocument& Document, X12SegmentDocument::Node Element,
                   int ComponentCount) {
  Document.TrimComposite(Element, ComponentCount);
}

std::string FinishX12Document(X12SegmentDocument& Document) {
  Document.Finish();
  return Document.Xml();
}

void AddISA(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("ISA");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddIEA(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("IEA");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddGS(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("GS");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddGE(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("GE");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddST(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("ST");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddSE(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("SE");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddBHT(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("BHT");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddHL(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("HL");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddSBR(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("SBR");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddDMG(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("DMG");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCLM(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CLM");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddLX(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("LX");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddREF(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("REF");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddNM1(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("NM1");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddPER(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("PER");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddPRV(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("PRV");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddN3(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("N3");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddN4(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("N4");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddPAT(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("PAT");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddDTP(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("DTP");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddPWK(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("PWK");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCN1(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CN1");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddAMT(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("AMT");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCR1(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CR1");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCR1ByReason(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CR1", "CR1 by reason");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCR2(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CR2");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCR3(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CR3");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCRC(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CRC");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddHI(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("HI");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddSV1(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("SV1");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddSV5(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("SV5");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCR5(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CR5");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddMEA(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("MEA");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddNTE(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("NTE");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddPS1(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("PS1");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddLQ(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("LQ");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddFRM(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("FRM");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddOI(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("OI");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddSVD(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("SVD");
  WriteByRule(Document, kBuilder, std::move(Values));
}

void AddCAS(X12SegmentDocument& Document, X12Values Values) {
  static const Builder kBuilder("CAS");
  WriteByRule(Document, kBuilder, std::move(Values));
}

}  // namespace halcyra::x12utils::mCreateFileFunctions
