#pragma once

#include <string>

#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "x12utils/m837Data.h"

// The interchange profile for a generated demo database: its practice sends, its
// clearinghouse receives, and every interchange takes `control_number`.
inline halcyra::x12utils::m837Data::InterchangeProfile DemoProfile(
    const halcyra::demodata::DemoDataSummary& summary, const std::string& path,
    const std::string& control_number) {
  halcyra::x12utils::m837Data::InterchangeProfile profile;
  profile.ConnectionString = halcyra::demodata::ConnectionStringFor(path);
  profile.SenderQualifier = summary.practice_identifier_type;
  profile.SenderIdentifier = summary.practice_identifier;
  profile.ReceiverQualifier = summary.clearinghouse_identifier_type;
  profile.ReceiverIdentifier = summary.clearinghouse_identifier;
  profile.ApplicationSenderCode = summary.application_id;
  profile.TakeControlNumber = [control_number] { return control_number; };
  profile.Version = summary.x12_version;
  return profile;
}
