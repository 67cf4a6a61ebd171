#pragma once

#include <map>
#include <string>

namespace halcyra::platform::database {

// A connection string of "key=value" pairs separated by ";". Keys compare without
// regard to case or surrounding spaces; a value may be quoted with " or '.
// "Data Source" names the database file; Jet-style keys (Provider, User ID,
// Password, Jet OLEDB:...) are accepted and ignored. "Busy Timeout" (milliseconds)
// sets how long a statement waits for another writer; the default is 5000.
// "Mode=Read" (ADO's read-only mode) opens the file for reading only, also where
// it cannot be written at all (a read-only mount).
struct ConnectionString {
  std::string data_source;
  int busy_timeout_ms = 5000;
  bool read_only = false;

  // Raises a database error that names the problem when the text has no usable
  // Data Source or a malformed pair. The description never repeats the text,
  // which may carry a password.
  static ConnectionString Parse(const std::string& text);
};

}  // namespace halcyra::platform::database
