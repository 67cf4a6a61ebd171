// A synchronization file from the clearinghouse (codes, entities, providers,
// settings): parsed in place, then each record's attributes converted to column
// values of every kind the record tables use.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "platform/AutomationError.h"
#include "sync/RecordValues.h"
#include "sync/SyncFile.h"

using namespace halcyra::sync;

namespace {

constexpr sync_records::Kind kKinds[] = {sync_records::Kind::kText, sync_records::Kind::kNumber,
                                         sync_records::Kind::kNumberEmptyZero,
                                         sync_records::Kind::kYesNo};

void Convert(const pugi::xml_node& record, const char* attribute, std::size_t number) {
  for (const sync_records::Kind kind : kKinds) {
    try {
      (void)sync_records::Convert(record, {attribute, "Column", kind}, number, "fuzz");
    } catch (const halcyra::platform::AutomationError&) {
      // a value that is no number, or a missing attribute: the sync stops with it
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SyncFile file;
  if (!file.Load(halcyra::fuzz::WriteScratchFile("sync.xml", halcyra::fuzz::Text(data, size))))
    return 0;
  // The progress of each record, as the sync reports it: never for a file of none.
  const std::size_t records = file.RecordCount();
  std::size_t number = 0;
  for (const pugi::xml_node& record : file.Root().children()) {
    ++number;
    for (const pugi::xml_attribute& attribute : record.attributes())
      Convert(record, attribute.name(), number);
    Convert(record, "Missing", number);
    if (sync_records::RoundedPercent(number, records) > 100) std::abort();
  }
  return 0;
}
