#pragma once

#include <string>

#include "demodata/DemoData.h"
#include "settings/CTWSettFile.h"

namespace halcyra::demodata {

// Points an installation's settings at a generated database: its connection string
// and the identifiers the 837 builder reads.
void WriteInstallationSettings(settings::CTWSettFile& settings, const std::string& database_path,
                               const DemoDataSummary& summary);

}  // namespace halcyra::demodata
