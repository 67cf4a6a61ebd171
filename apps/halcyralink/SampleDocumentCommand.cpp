#include <iostream>

#include "Commands.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/mCreateFileFunctions.h"

namespace halcyralink {

using namespace halcyra::x12utils;
using namespace halcyra::x12utils::mCreateFileFunctions;

namespace {

// A one-claim interchange skeleton, enough to show what a segment document is.
void PrintSampleDocument(const std::string& user) {
  SetProcessAppName("halcyralink");
  SetProcessAppVersion(kProgramVersion);
  X12SegmentDocument document;
  CreateX12Document(document, user);
  AddISA(document, {"00", "", "00", "", "ZZ", "SENDER", "ZZ", "RECEIVER", "261216", "0930", "U",
                    "00401", "000000001", "1", "T", ":"});
  AddGS(document, {"HC", "SENDER", "RECEIVER", "20261216", "0930", "1", "X", "004010X098A1"});
  AddST(document, {"837", "0001"});
  document.SetSegmentCount(0);
  AddBHT(document, {"0019", "00", "1", "20261216", "0930", "CH"});
  AddHL(document, {"1", "", "20", "1"});
  AddNM1(document, {"85", "2", "City Clinic", "", "", "", "", "XX", "1234567890"});
  AddHL(document, {"2", "1", "22", "0"});
  AddNM1(document, {"IL", "1", "O'Neil", "Mary", "", "", "", "MI", "W123456"});
  AddCLM(document, {"PCN-1", 125.5, "", "", "11", "", "1", "Y", "A", "Y", "Y"});
  AddHI(document, {"BK", "4019", "", "", "", "", "", "BF", "25000"});
  document.ResetCurrentParent();
  AddSE(document, {document.SegmentCount() + 2, "0001"});
  AddGE(document, {1, "1"});
  AddIEA(document, {1, "000000001"});
  std::cout << FinishX12Document(document) << "\n";
}

}  // namespace

void AddSampleDocumentCommand(CLI::App& app) {
  auto* command = app.add_subcommand("sample-document", "Print a small X12 segment document");
  auto user = std::make_shared<std::string>("demo");
  command->add_option("--user", *user, "Account user name written into the document");
  command->callback([user] { PrintSampleDocument(*user); });
}

}  // namespace halcyralink
