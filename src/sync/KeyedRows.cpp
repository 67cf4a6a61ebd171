#include "sync/KeyedRows.h"

#include <cstdint>
#include <utility>
#include <variant>

namespace halcyra::sync {
namespace {

long long KeyOf(const std::vector<platform::database::Value>& values) {
  return std::get<std::int64_t>(values.front().Get());
}

}  // namespace

KeyedRows::KeyedRows(platform::database::Connection& connection, const std::string& insert_sql,
                     const std::string& update_sql, const std::string& key_query)
    : insert_(connection.Prepare(insert_sql)), update_(connection.Prepare(update_sql)) {
  for (auto rows = connection.OpenRecordset(key_query); !rows.IsEOF(); rows.MoveNext())
    known_.insert(std::stoll(rows.Field(0)));
}

bool KeyedRows::IsNew(const std::vector<platform::database::Value>& values) const {
  return known_.count(KeyOf(values)) == 0;
}

void KeyedRows::Insert(const std::vector<platform::database::Value>& values) {
  insert_.Execute(values);
  known_.insert(KeyOf(values));
}

void KeyedRows::Update(std::vector<platform::database::Value> values) {
  platform::database::Value key = std::move(values.front());
  values.erase(values.begin());
  values.push_back(std::move(key));
  update_.Execute(values);
}

}  // namespace halcyra::sync
