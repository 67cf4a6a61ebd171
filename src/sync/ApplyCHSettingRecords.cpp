// Clearinghouse settings: each attribute of the root's first child element is one
// setting. Settings that say where the account and the database are, and our own
// synchronization date, are never taken from the server: a reply must not be able to
// redirect the password, turn off TLS or point the components at another database.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/AutomationError.h"
#include "settings/SettingKeys.h"
#include "sync/ApplyContext.h"
#include "sync/RecordValues.h"

namespace halcyra::sync {
namespace {

namespace key = settings::key;

constexpr std::array<const char*, 7> kLocalOnly = {
    key::kConnectionString, key::kServer,      key::kSSL,         key::kUserName,
    key::kPassword,         key::kAccountName, key::kLastSyncDate};

bool LocalOnly(const char* name) {
  return std::any_of(kLocalOnly.begin(), kLocalOnly.end(),
                     [name](const char* local) { return std::strcmp(local, name) == 0; });
}

}  // namespace

bool ApplyCHSettingRecords(ApplyContext& context, const pugi::xml_node& root) {
  const pugi::xml_node first =
      root.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
  if (!first)
    platform::RaisePlatformError(platform::kObjectNotSet, context.source,
                                 "the file has no settings record");
  std::size_t n = 0;
  for (pugi::xml_attribute attribute = first.first_attribute(); attribute;
       attribute = attribute.next_attribute())
    ++n;
  int last_percent = 0;
  std::size_t k = 0;
  for (pugi::xml_attribute attribute = first.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    ++k;
    if (!LocalOnly(attribute.name()))
      context.settings->SetTWSetting(attribute.name(), attribute.value());
    const int percent = sync_records::RoundedPercent(k, n);
    if (percent == last_percent) continue;
    last_percent = percent;
    bool cancel = false;
    context.progress(percent, cancel);
    if (cancel) return false;
  }
  return true;
}

}  // namespace halcyra::sync
