#include "X12SegmentDocument.h"

#include <array>
#include <cstdio>
#include <span>

#include "Utf8.h"

namespace halcyra {
namespace {

// A run of list positions that forms one composite element; `last` < 0 runs to the
// end of the list.
struct CompositeRun {
  int first;
  int last;
};

constexpr std::array<CompositeRun, 2> kClmRuns{{{4, 6}, {12, 16}}};
constexpr std::array<CompositeRun, 8> kHiRuns{
    {{0, 6}, {7, 13}, {14, 20}, {21, 27}, {28, 34}, {35, 41}, {42, 48}, {49, -1}}};
constexpr std::array<CompositeRun, 2> kSv1Runs{{{0, 6}, {12, 15}}};
constexpr std::array<CompositeRun, 1> kSv5Runs{{{0, 1}}};
constexpr std::array<CompositeRun, 1> kSvdRuns{{{2, 8}}};

std::span<const CompositeRun> CompositeRuns(const std::string& id) {
  if (id == "CLM") return kClmRuns;
  if (id == "HI") return kHiRuns;
  if (id == "SV1") return kSv1Runs;
  if (id == "SV5") return kSv5Runs;
  if (id == "SVD") return kSvdRuns;
  return {};
}

bool IsBlank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ') return false;
  return true;
}

// "NM1" + 3 -> "NM103"; with a component, "CLM05_01".
std::string AttributeName(const std::string& id, int position, int component) {
  char suffix[16];
  if (component > 0)
    std::snprintf(suffix, sizeof suffix, "%02d_%02d", position % 100, component % 100);
  else
    std::snprintf(suffix, sizeof suffix, "%02d", position % 100);
  return id + suffix;
}

void UpperCaseAttributes(pugi::xml_node node) {
  for (pugi::xml_attribute attribute : node.attributes())
    attribute.set_value(UpperCase(attribute.value()).c_str());
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element) UpperCaseAttributes(child);
}

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

void X12SegmentDocument::Create(const std::string& UserName, const std::string& AppName,
                                const std::string& AppVersion, const std::string& OSVersion) {
  document_.reset();
  pugi::xml_node root = document_.append_child("data");
  root.append_attribute("UserName").set_value(UserName.c_str());
  root.append_attribute("AppName").set_value(AppName.c_str());
  root.append_attribute("AppVersion").set_value(AppVersion.c_str());
  root.append_attribute("OSVersion").set_value(OSVersion.c_str());
  current_parent_ = root;
}

pugi::xml_node X12SegmentDocument::WriteSegment(const std::string& SegmentID,
                                                const X12Values& Values) {
  ++segment_count_;
  pugi::xml_node element = current_parent_.append_child(SegmentID.c_str());
  element.append_attribute((SegmentID + "00").c_str()).set_value(SegmentID.c_str());

  const auto runs = CompositeRuns(SegmentID);
  auto run_of = [&](int i) -> const CompositeRun* {
    for (const auto& run : runs)
      if (i >= run.first && (run.last < 0 || i <= run.last)) return &run;
    return nullptr;
  };

  int position = 0;
  int component = 0;
  for (int i = 0; i < static_cast<int>(Values.size()); ++i) {
    const CompositeRun* run = run_of(i);
    if (run) ++component;
    element.append_attribute(AttributeName(SegmentID, position + 1, component).c_str())
        .set_value(Values[static_cast<std::size_t>(i)].text().c_str());
    if (run && run->last == i) {
      TrimComposite(element, component);
      component = 0;
    }
    if (component == 0) ++position;
  }

  // Trailing empty attributes are not written; a value of spaces counts as a value.
  while (pugi::xml_attribute last = element.last_attribute()) {
    if (*last.value() != '\0') break;
    element.remove_attribute(last);
  }

  if (SegmentID == "HL") current_parent_ = element;
  return element;
}

void X12SegmentDocument::TrimComposite(pugi::xml_node Element, int ComponentCount) {
  for (int i = 0; i < ComponentCount - 1; ++i) {
    pugi::xml_attribute last = Element.last_attribute();
    if (!last || !IsBlank(last.value())) return;
    Element.remove_attribute(last);
  }
}

void X12SegmentDocument::Finish() {
  pugi::xml_node root = Root();
  root.set_name("DATA");
  UpperCaseAttributes(root);
}

std::string X12SegmentDocument::Xml() const {
  StringWriter writer;
  document_.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
  return std::move(writer.text);
}

}  // namespace halcyra
