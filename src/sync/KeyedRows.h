#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/database/Connection.h"
#include "platform/database/Statement.h"
#include "platform/database/Value.h"

namespace halcyra::sync {

// The rows of one table keyed by a whole number, as one apply operation writes them:
// a key's first record adds its row, a later one (also later in the same file)
// updates it. Which keys exist is read once, when the object is made. Borrows the
// connection; belongs to one thread.
class KeyedRows {
 public:
  // insert_sql takes the values as Insert gets them; update_sql takes them with the
  // key moved last; key_query lists the keys already stored.
  KeyedRows(platform::database::Connection& connection, const std::string& insert_sql,
            const std::string& update_sql, const std::string& key_query);

  // True when no row has the key (values' first, a whole number) yet.
  bool IsNew(const std::vector<platform::database::Value>& values) const;
  void Insert(const std::vector<platform::database::Value>& values);
  void Update(std::vector<platform::database::Value> values);

 private:
  platform::database::Statement insert_;
  platform::database::Statement update_;
  std::unordered_set<long long> known_;
};

}  // namespace halcyra::sync
