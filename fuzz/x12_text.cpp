// `halcyralink validate FILE`: the file holds X12 text, or a segment document when
// it starts with markup; either is checked against the guide its GS08 names (an
// 837, a 999 or a 277CA), which the command names first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/AutomationError.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/X12Validator.h"

using namespace halcyra::x12utils;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content = halcyra::fuzz::Text(data, size);
  const auto first = content.find_first_not_of(" \t\r\n");
  try {
    const std::string text =
        first != std::string::npos && content[first] == '<' ? X12TextFromXml(content) : content;
    (void)CheckedAs(text);
    for (const X12Problem& problem : ValidateX12(text)) (void)problem.Line();
  } catch (const halcyra::platform::AutomationError&) {
    // a document that is no segment document: the command reports it
  }
  return 0;
}
