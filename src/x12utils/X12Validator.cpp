#include "x12utils/X12Validator.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "x12utils/AcknowledgementChecks.h"
#include "x12utils/ClaimChecks.h"
#include "x12utils/ClaimChecks005010.h"
#include "x12utils/EnvelopeChecks.h"
#include "x12utils/GuideWalker.h"
#include "x12utils/ProblemLog.h"
#include "x12utils/X12Tokens.h"

namespace halcyra::x12utils {
namespace {

constexpr std::size_t kIsaSize = 106;
constexpr std::size_t kRepetitionAt = 82;  // ISA11
constexpr std::size_t kVersionAt = 84;     // ISA12

// The envelope's checks, then the guide's named checks: the claims' for an 837 (and
// 005010's own), the acknowledgements' for a 999 or a 277.
class NamedChecks final : public guide::GuideChecks {
 public:
  NamedChecks(const guide::CompiledGuide& compiled, char component_separator) {
    const guide::Guide& guide = compiled.Source();
    checks_.push_back(std::make_unique<guide::EnvelopeChecks>(compiled));
    const bool is_005010 = guide.version == guide::Guide005010X222A1().version;
    if (guide.transaction == "999") {
      checks_.push_back(std::make_unique<guide::ImplementationAcknowledgementChecks>());
    } else if (guide.transaction == "277") {
      checks_.push_back(std::make_unique<guide::ClaimAcknowledgementChecks>());
    } else {
      checks_.push_back(std::make_unique<guide::ClaimChecks>(component_separator, !is_005010));
      if (is_005010)
        checks_.push_back(std::make_unique<guide::ClaimChecks005010>(component_separator));
    }
  }
  void Segment(const guide::CompiledLoop* loop, const X12Segment& segment,
               ProblemLog& log) override {
    for (const auto& checks : checks_) checks->Segment(loop, segment, log);
  }
  void LoopEnd(const guide::CompiledLoop& loop, ProblemLog& log) override {
    for (const auto& checks : checks_) checks->LoopEnd(loop, log);
  }
  void End(ProblemLog& log) override {
    for (const auto& checks : checks_) checks->End(log);
  }

 private:
  std::vector<std::unique_ptr<guide::GuideChecks>> checks_;
};

// ISA's fixed widths, and the delimiters it declares; nullopt (with the problem
// logged) when the text does not start with one.
std::optional<X12Delimiters> EnvelopeDelimiters(std::string_view text, ProblemLog& log) {
  log.At("ISA", 1);
  if (text.size() < kIsaSize || text.substr(0, 3) != "ISA") {
    log.Add("", "the interchange does not start with a 106-character ISA");
    return std::nullopt;
  }
  X12Delimiters delimiters{text[3], text[104], text[105]};
  // From 00501 on, ISA11 is the repetition separator.
  if (text.substr(kVersionAt, 5) >= "00501") delimiters.repetition = text[kRepetitionAt];
  static constexpr std::array<int, 16> kWidths{2, 10, 2, 10, 2, 15, 2, 15, 6, 4, 1, 5, 9, 1, 1, 1};
  std::size_t at = 4;
  for (std::size_t i = 0; i + 1 < kWidths.size(); ++i) {
    at += static_cast<std::size_t>(kWidths[i]);
    if (text[at] != delimiters.element) {
      log.Add(ProblemLog::ElementName("ISA", static_cast<int>(i + 1)),
              "must be exactly " + std::to_string(kWidths[i]) + " characters");
      return std::nullopt;
    }
    ++at;
  }
  return delimiters;
}

// GS08 of the functional group after the ISA; "" when there is none.
std::string_view GroupVersion(std::string_view text, const X12Delimiters& delimiters) {
  std::string_view rest = text.substr(kIsaSize);
  while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n')) rest.remove_prefix(1);
  const std::string_view group = rest.substr(0, rest.find(delimiters.terminator));
  std::string_view version = group;
  for (int i = 0; i < 8 && !version.empty(); ++i) {
    const auto at = version.find(delimiters.element);
    version = at == std::string_view::npos ? std::string_view() : version.substr(at + 1);
  }
  return version.substr(0, version.find(delimiters.element));
}

// The guide GS08 names; the 837 Professional 004010X098A1 when it names none this
// validator knows.
const guide::Guide& GuideOf(std::string_view text, const X12Delimiters& delimiters) {
  const guide::Guide* named = guide::FindGuide(GroupVersion(text, delimiters));
  return named ? *named : guide::Guide004010X098A1();
}

// One interchange checked as its text arrives: Begin with the text's start (its ISA
// and the GS after it), Segments with runs of text, End after the last.
class Validation {
 public:
  explicit Validation(std::vector<X12Problem>& problems) : log_(problems) {}

  bool Begin(std::string_view text) {
    const auto delimiters = EnvelopeDelimiters(text, log_);
    if (!delimiters) return false;
    const guide::CompiledGuide& guide = guide::CompiledGuide::Of(GuideOf(text, *delimiters));
    tokenizer_.emplace(*delimiters);
    checks_.emplace(guide, delimiters->component);
    walker_.emplace(guide, delimiters->component, log_, *checks_);
    return true;
  }
  // Returns how much of `text` was read: the rest is a segment still to be completed.
  std::size_t Segments(std::string_view text) {
    return tokenizer_->Segments(text,
                                [this](const X12Segment& segment) { walker_->Segment(segment); });
  }

  void End(std::string_view rest) {
    tokenizer_->Rest(rest, [this](const X12Segment& segment) { walker_->Segment(segment); });
    walker_->End();
  }

 private:
  ProblemLog log_;
  std::optional<X12Tokenizer> tokenizer_;
  std::optional<NamedChecks> checks_;
  std::optional<guide::GuideWalker> walker_;
};

}  // namespace

std::string X12Problem::Line() const {
  std::string line;
  if (!claim.empty()) line += "claim " + claim + ", ";
  line += "loop " + loop + ", " + segment;
  if (!element.empty()) line += ", " + element;
  return line + ": " + what;
}

std::string CheckedAs(std::string_view text) {
  std::vector<X12Problem> ignored;
  ProblemLog log(ignored);
  const auto delimiters = EnvelopeDelimiters(text, log);
  if (!delimiters) return "";
  const guide::Guide& guide = GuideOf(text, *delimiters);
  std::string said = "the " + guide.name + " guide " + guide.version;
  const std::string_view version = GroupVersion(text, *delimiters);
  if (version != guide.version)
    said += " (GS08 '" + std::string(version) + "' names no guide this validator knows)";
  return said;
}

std::vector<X12Problem> ValidateX12(std::string_view text) {
  std::vector<X12Problem> problems;
  Validation validation(problems);
  if (!validation.Begin(text)) return problems;
  validation.End(text.substr(validation.Segments(text)));
  return problems;
}

std::vector<X12Problem> ValidateX12(const X12SegmentDocument& document) {
  // The text is checked as it is written, a run of whole segments at a time, so a
  // large interchange's X12 text never exists whole.
  constexpr std::size_t kEnvelopeText = 4096;
  std::vector<X12Problem> problems;
  Validation validation(problems);
  std::string pending;
  bool begun = false;
  bool stopped = false;
  document.WriteX12([&](std::string_view piece) {
    if (stopped) return;
    pending += piece;
    if (!begun) {
      if (pending.size() < kEnvelopeText) return;
      begun = true;
      if (!validation.Begin(pending)) {
        stopped = true;
        return;
      }
    }
    pending.erase(0, validation.Segments(pending));
  });
  if (stopped || (!begun && !validation.Begin(pending))) return problems;
  pending.erase(0, validation.Segments(pending));
  validation.End(pending);
  return problems;
}

}  // namespace halcyra::x12utils
