#pragma once

#include <string>
#include <vector>

#include "platform/database/Recordset.h"

namespace halcyra::x12utils::m837Data {

class InterchangeStatements;

// What the loop builders share while one interchange is built. Process-wide like the
// segment document: one interchange at a time.
struct X12BuilderState {
  // The claim query's rows, positioned on the claim being built; owned by
  // BuildInterchange.
  platform::database::Recordset* ClaimRecordset = nullptr;
  // The current claim's service lines.
  platform::database::Recordset LineRecordset;
  // The catalogue bound to the claim query's and the line query's columns
  // (mX12Utils::BindFieldCatalogue); empty while not bound.
  std::vector<int> ClaimColumns;
  std::vector<int> LineColumns;
  // 0 while claim-level values are read; 1.. while a service line is built.
  long CurrentLineNo = 0;
  long long CurrentClaimID = 0;

  std::string PayerName;
  std::string PayerIdentifier;
  std::string BillingCLIANumber;
  std::string BillingMammographyCert;
  bool RenderingLoopNeeded = false;
  std::string ClaimFilingCode;
  bool BilledToLaterPayer = false;
  std::string OtherPayerIdentifier;

  // Prepared once per interchange; owned by BuildInterchange.
  InterchangeStatements* Statements = nullptr;
};

X12BuilderState& BuilderState();

}  // namespace halcyra::x12utils::m837Data
