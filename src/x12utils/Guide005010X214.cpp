// The 277CA Claim Acknowledgment guide 005010X214 as data: the hierarchy of the
// clearinghouse or payer answering (20), the submitter it answers (21), each billing
// provider (19) and each claim's patient (PT), with the batch's and each claim's
// status (STC) and the counts and amounts accepted and rejected.
#include <optional>

#include "x12utils/GuideTables.h"

namespace halcyra::x12utils::guide {
namespace {

// A batch acknowledgement reports A categories; a real-time one may report E
// categories (not E0) when the business system is unavailable.
constexpr const char* kCategories = "A0,A1,A2,A3,A4,A5,A6,A7,A8,E1,E2,E3,E4";
constexpr const char* kReceiverEntities = "36,40,41,AY,PR";
constexpr const char* kClaimEntities =
    "03,1P,1Z,40,41,71,72,73,77,82,85,87,DK,DN,DQ,FA,GB,HK,IL,LI,MSC,PR,PRP,QB,QC,QD,SEP,TL,TTP,"
    "TU";

// "1R 1.1R=.. 1.2R 1.3S=..": a status composite at `element`.
std::string Status(int element, Usage usage, std::string_view entities) {
  const std::string at = std::to_string(element);
  return at + (usage == kR ? "R " : "S ") + Coded(at + ".1R", kCategories) + " " + at + ".2R " +
         Coded(at + ".3S", entities);
}

// An STC: its status, the action (STC03: WQ accepted, U rejected), its date (STC02)
// and charge (STC04) where the level sends them, and up to two more statuses.
SegmentUse StatusInformation(std::string name, Usage usage, std::string_view entities,
                             std::string_view actions, bool dated, bool charged) {
  std::string elements = Status(1, kR, entities) + " " + Coded("3R", actions);
  if (dated) elements += " 2R";
  if (charged) elements += " 4R";
  elements += " " + Status(10, kS, entities) + " " + Status(11, kS, entities) + " 12S";
  return Seg("STC", std::move(name), usage, kMany, elements);
}

SegmentUse Trace(std::string name, std::string_view type) {
  return Seg("TRN", std::move(name), kR, 1, Coded("1R", type) + " 2R");
}

SegmentUse Quantity(std::string name, std::string_view qualifier) {
  return Seg("QTY", std::move(name), kS, 1, Coded("!1R", qualifier) + " 2R");
}

// The counts and amounts accepted and rejected under a level.
std::vector<Item> Totals(std::string_view accepted, std::string_view rejected) {
  return {Quantity("Total Accepted Quantity", accepted),
          Quantity("Total Rejected Quantity", rejected), Amount("Total Accepted Amount", "YU"),
          Amount("Total Rejected Amount", "YY")};
}

Loop WithTotals(std::string id, std::string name, Usage usage, std::vector<Item> items,
                std::string_view accepted, std::string_view rejected) {
  for (Item& total : Totals(accepted, rejected)) items.push_back(std::move(total));
  return MakeLoop(std::move(id), std::move(name), usage, 1, std::move(items));
}

Loop ServiceLine() {
  return MakeLoop("2220D", "Service Line Information", kS, kMany,
                  {Seg("SVC", "Service Line Information", kR, 1,
                       "1R 1.1R=AD,ER,HC,HP,IV,NU,WK 1.2R 1.3S 1.4S 1.5S 1.6S 2R 4S 7S"),
                   StatusInformation("Service Line Level Status Information", kR, kClaimEntities,
                                     "U", false, false),
                   Ref("Service Line Item Identification", kR, 1, "FJ"),
                   Ref("Pharmacy Prescription Number", kS, 1, "XZ"),
                   Date("Service Line Date", kS, 1, "472", "D8,RD8")});
}

// A level of the hierarchy: its HL, the loop of its name (`entity`), the loop of its
// trace and status, and the level under it, if any.
Loop Level(const std::string& id, std::string name, Usage usage, int max_repeat,
           std::string_view hl, SegmentUse entity, Loop status,
           std::optional<Loop> under = std::nullopt) {
  std::string name_loop = entity.name;
  std::vector<Item> items{
      Seg("HL", name, kR, 1, hl),
      MakeLoop("21" + id.substr(2), std::move(name_loop), kR, 1, {std::move(entity)}),
      std::move(status)};
  if (under) items.emplace_back(std::move(*under));
  return MakeLoop(id, std::move(name), usage, max_repeat, std::move(items));
}

Loop Patient() {
  return Level("2000D", "Patient Level", kS, kMany, "1R 2R !3R=PT",
               Name("Patient Name", kR, "QC", "2R=1 3R 4S 5S 7S 8R=II,MI 9R"),
               MakeLoop("2200D", "Claim Status Tracking Number", kR, kMany,
                        {Trace("Claim Status Tracking Number", "2"),
                         StatusInformation("Claim Level Status Information", kR, kClaimEntities,
                                           "U,WQ", true, true),
                         Ref("Payer Claim Control Number", kS, 1, "1K"),
                         Ref("Clearinghouse Trace Number", kS, 1, "D9"),
                         Ref("Institutional Bill Type Identification", kS, 1, "BLT"),
                         Date("Claim Level Service Date", kR, 1, "472", "D8,RD8"), ServiceLine()}));
}

Loop BillingProvider() {
  return Level("2000C", "Billing Provider of Service Level", kS, kMany, "1R 2R !3R=19 4R=0,1",
               Name("Billing Provider Name", kR, "85", "2R=1,2 3R 4S 5S 7S 8R=FI,XX 9R"),
               WithTotals("2200C", "Provider of Service Information Trace Identifier", kS,
                          {Trace("Provider of Service Information Trace Identifier", "1"),
                           StatusInformation("Billing Provider Status Information", kS,
                                             kReceiverEntities + std::string(",77,82,85,87"),
                                             "U,WQ", false, true),
                           Ref("Provider Secondary Identifier", kS, 3, "0B,1G,G2,LU,SY,TJ")},
                          "QA", "QC"),
               Patient());
}

Loop InformationReceiver() {
  return Level("2000B", "Information Receiver Level", kR, 1, "1R 2R !3R=21 4R=0,1",
               Name("Information Receiver Name", kR, "41", "2R=1,2 3R 4S 5S 8R=46 9R"),
               WithTotals("2200B", "Information Receiver Application Trace Identifier", kR,
                          {Trace("Information Receiver Application Trace Identifier", "2"),
                           StatusInformation("Information Receiver Status Information", kR,
                                             kReceiverEntities, "U,WQ", true, true)},
                          "90", "AA"),
               BillingProvider());
}

Loop InformationSource() {
  return Level("2000A", "Information Source Level", kR, 1, "1R !3R=20 4R=1",
               Name("Information Source Name", kR, "AY,PR", "2R=2 3R 8R=46,FI,PI 9R"),
               MakeLoop("2200A", "Transmission Receipt Control Identifier", kR, 1,
                        {Trace("Transmission Receipt Control Identifier", "1"),
                         Date("Information Source Receipt Date", kR, 1, "050"),
                         Date("Information Source Process Date", kR, 1, "009")}),
               InformationReceiver());
}

Loop TransactionSet() {
  return MakeLoop(
      "ST", "Transaction Set", kR, kMany,
      {Seg("ST", "Transaction Set Header", kR, 1, "1R=277 2R 3R=005010X214"),
       Seg("BHT", "Beginning of Hierarchical Transaction", kR, 1, "1R=0085 2R=08 3R 4R 5R 6R=TH"),
       InformationSource(), Seg("SE", "Transaction Set Trailer", kR, 1, "1R 2R")});
}

Guide Build() {
  const std::string version = "005010X214";
  Loop interchange = Interchange("11R 12R=00501", version, TransactionSet(), "HN");
  // A claim's problems name it by its patient control number (2200D TRN02).
  return Guide{version, "277", std::move(interchange),      Dictionary005010(),
               "2200D", 2,     "277CA Claim Acknowledgment"};
}

}  // namespace

const Guide& Guide005010X214() {
  static const Guide kGuide = Build();
  return kGuide;
}

}  // namespace halcyra::x12utils::guide
