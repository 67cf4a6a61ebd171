#pragma once

#include <string>

namespace halcyralink {

// The installation's X12Version as a person reads it, taken from the settings file
// without writing it: "5010 (005010X222A1)"; a stored value that names no version is
// quoted with what to run. Call once RequireInstallation() holds.
std::string X12VersionInUse();

// The same for one of the values ("4010", "5010").
std::string X12VersionText(const std::string& value);

}  // namespace halcyralink
