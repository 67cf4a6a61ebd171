#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "platform/database/Value.h"

namespace halcyra::sync::sync_records {

// How an attribute's text reaches its column.
enum class Kind {
  kText,             // as it is
  kNumber,           // a whole number; anything else is a type mismatch
  kNumberEmptyZero,  // the same, with "" read as 0
  kYesNo,            // "True"/"False" or a number (0 false, other true), kept as 1/0
};

// One attribute of a record and the column it fills.
struct Field {
  const char* attribute;
  const char* column;
  Kind kind;
};

// The attribute's text; raises 91 naming the attribute and the record (1-based) when
// the record lacks it.
const char* Required(const pugi::xml_node& record, const char* attribute, std::size_t number,
                     const char* source);

// The attribute converted by kind; raises 91 or 13 naming the record.
platform::database::Value Convert(const pugi::xml_node& record, const Field& field,
                                  std::size_t number, const char* source);

// k × 100 / n rounded to a whole number, halves to even.
int RoundedPercent(std::size_t k, std::size_t n);

}  // namespace halcyra::sync::sync_records
