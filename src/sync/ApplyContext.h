#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"
#include "sync/CSyncData.h"

namespace halcyra::sync {

// What one apply operation works with: the object's connection, a settings file read
// for this operation, the account of the latest request, and the progress event.
struct ApplyContext {
  platform::database::Connection* connection = nullptr;
  settings::CTWSettFile* settings = nullptr;
  const char* source = "";
  std::string login_user;
  std::string login_password;
  std::string now;  // "yyyy-mm-dd HH:MM:SS"
  // Raises OnTaskProgress(TT_UPDATE, task, percent) when events are on.
  std::function<void(double percent, bool& cancel)> progress;
};

// The tasks whose file replaces a code table, and whether that table has no row.
bool IsCodeTask(SYNC_TASKS task);
bool CodeTableEmpty(platform::database::Connection& connection, SYNC_TASKS task);

// Each applies the root's n records and returns false when a listener cancelled.
bool ApplyCodeRecords(ApplyContext& context, SYNC_TASKS task, const pugi::xml_node& root,
                      std::size_t n);
bool ApplyEntityRecords(ApplyContext& context, const pugi::xml_node& root, std::size_t n);
bool ApplyMasterProviderRecords(ApplyContext& context, const pugi::xml_node& root, std::size_t n);
bool ApplyCHSettingRecords(ApplyContext& context, const pugi::xml_node& root);

}  // namespace halcyra::sync
