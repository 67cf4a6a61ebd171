#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/database/Recordset.h"
#include "x12utils/X12SegmentDocument.h"
#include "x12utils/X12Version.h"

namespace halcyra::x12utils::mX12Utils {
class FieldCatalogue;
}

namespace halcyra::x12utils::m837Data {

class InterchangeStatements;

// The working state of one interchange: its segment document, the field catalogue
// it reads through, and what the loop builders hand on to one another while they go
// through the batch's claims and lines. The caller owns it and passes it by
// reference to CreateX12Document, BuildInterchange and every builder; nothing of an
// interchange is process-wide, so two interchanges can be built at once on two
// threads, each with its own context. One context is used by one thread at a time.
struct InterchangeContext {
  // Takes the catalogue LoadFieldCatalogue filled last; without one, a field lookup
  // raises 91 (object not set).
  InterchangeContext();
  InterchangeContext(const InterchangeContext&) = delete;
  InterchangeContext& operator=(const InterchangeContext&) = delete;

  X12SegmentDocument Document;
  std::shared_ptr<const mX12Utils::FieldCatalogue> Catalogue;
  // The guide the interchange follows; BuildInterchange sets it from the profile and
  // gives the context the catalogue of that guide.
  X12Version Version = X12Version::k4010;

  // Set while BuildInterchange runs, cleared when it ends however it ends.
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
  // Prepared once per interchange; owned by BuildInterchange.
  InterchangeStatements* Statements = nullptr;

  // The current claim's values, taken by the header loops for the loops below.
  std::string PayerName;
  std::string PayerIdentifier;
  std::string BillingCLIANumber;
  std::string BillingMammographyCert;
  bool RenderingLoopNeeded = false;
  std::string ClaimFilingCode;
  bool BilledToLaterPayer = false;
  std::string OtherPayerIdentifier;
};

}  // namespace halcyra::x12utils::m837Data
