#pragma once

#include <string>

#include "settings/CTWSettFile.h"
#include "demodata/DemoData.h"

namespace halcyra::demodata {

// Points an installation's settings at a generated database: its connection string
// and the identifiers the 837 builder reads.
void WriteInstallationSettings(CTWSettFile& settings, const std::string& database_path,
                               const DemoDataSummary& summary);

}  // namespace halcyra::demodata
