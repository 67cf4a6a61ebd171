// The 837 Professional implementation guide 004010X098A1 as data: its loops in order
// with their segments, usage, repeats, situational rules and the codes each element
// may carry.
#include "x12utils/GuideTables.h"

namespace halcyra::x12utils::guide {
namespace {

constexpr const char* kFilingCodes =
    "09,10,11,12,13,14,15,16,AM,BL,CH,CI,DS,HM,LI,LM,MB,MC,OF,TV,VA,WC,ZZ";
constexpr const char* kRelationships =
    "01,04,05,07,10,15,17,18,19,20,21,22,23,24,29,32,33,36,39,40,41,43,53,G8";
constexpr const char* kProviderIds = "0B,1B,1C,1D,1G,1H,EI,G2,LU,N5,SY,X5";
constexpr const char* kPaidProviderIds = "0B,1A,1B,1C,1D,1G,1H,1J,B3,BQ,EI,FH,G2,G5,LU,SY,U3,X5";
constexpr const char* kPurchasedIds = "0B,1A,1B,1C,1D,1G,1H,EI,G2,LU,N5,SY,U3,X5";
constexpr const char* kFacilityIds = "0B,1A,1B,1C,1D,1G,1H,G2,LU,N5,TJ,X4,X5";
constexpr const char* kOtherPayerProviderIds = "1B,1C,1D,EI,G2,LU,N5";
constexpr const char* kPersonIds = "1W,23,IG,SY";
constexpr const char* kFacilities = "77,FA,LI,TL";
constexpr const char* kProviderNumbers = "8S=24,34,XX 9S";
constexpr const char* kAmbulanceConditions = "01,02,03,04,05,06,07,08,09,60";
constexpr const char* kDmercConditions = "37,38,AL,P1,ZV";
constexpr const char* kAdjustments =
    "1R=CO,CR,OA,PI,PR 2R 3R 4S 5S 6S 7S 8S 9S 10S 11S 12S 13S 14S 15S 16S 17S 18S 19S";

SegmentUse Ambulance() {
  return Seg("CR1", "Ambulance Transport Information", kS, 1,
             "1S=LB 2S 3R=I,R,T,X 4R=A,B,C,D,E 5R=DH 6R 9S 10S");
}

SegmentUse Spinal(int max_use) {
  return Seg("CR2", "Spinal Manipulation Service Information", kS, max_use,
             "8R=A,C,D,E,F,G,M 10S 11S 12S=N,Y");
}

// A provider of a claim or a line: name, specialty, more name, identifiers.
Loop Provider(std::string id, std::string name, int max_repeat, std::string_view entities,
              std::string_view name_elements, std::string_view specialty) {
  std::vector<Item> items{Name(name + " Name", kR, entities, name_elements)};
  if (!specialty.empty())
    items.emplace_back(Seg("PRV", name + " Specialty Information", kS, 1,
                           "!1R=" + std::string(specialty) + " 2R=ZZ 3R"));
  items.emplace_back(MoreName("Additional " + name + " Name Information"));
  items.emplace_back(Ref(name + " Secondary Identification", kS, 5, kProviderIds));
  return MakeLoop(std::move(id), name + " Name", kS, max_repeat, std::move(items));
}

Loop Facility(std::string id) {
  return MakeLoop(std::move(id), "Service Facility Location", kS, 1,
                  {Name("Service Facility Location", kR, kFacilities,
                        std::string("2R=2 3S ") + kProviderNumbers),
                   MoreName("Additional Service Facility Location Name Information"),
                   Address("Service Facility Location Address", kR),
                   City("Service Facility Location City/State/ZIP", kR),
                   Ref("Service Facility Location Secondary Identification", kS, 5, kFacilityIds)});
}

Loop PurchasedService(std::string id, const std::string& name_elements) {
  return MakeLoop(
      std::move(id), "Purchased Service Provider Name", kS, 1,
      {Name("Purchased Service Provider Name", kR, "QB", name_elements + " " + kProviderNumbers),
       Ref("Purchased Service Provider Secondary Identification", kS, 5, kPurchasedIds)});
}

Loop Supervising(std::string id) {
  return Provider(std::move(id), "Supervising Provider", 1, "DQ",
                  std::string("2R=1 3R 4R 5S 7S ") + kProviderNumbers, "");
}

Loop OtherSubscriber() {
  return MakeLoop(
      "2320", "Other Subscriber Information", kS, 10,
      {Seg("SBR", "Other Subscriber Information", kR, 1,
           Coded("1R", "P,S,T") + " " + Coded("2R", kRelationships) + " 3S 4S " +
               Coded("5R", "AP,C1,CP,GP,HM,IP,LD,LT,MB,MC,MI,MP,OT,PP,SP") + " " +
               Coded("9S", kFilingCodes)),
       Seg("CAS", "Claim Level Adjustments", kS, 5, kAdjustments),
       Amount("COB Payer Paid Amount", "D"),
       Amount("COB Approved Amount", "AAE"),
       Amount("COB Allowed Amount", "B6"),
       Amount("COB Patient Responsibility Amount", "F2"),
       Amount("COB Covered Amount", "AU"),
       Amount("COB Discount Amount", "D8"),
       Amount("COB Per Day Limit Amount", "DY"),
       Amount("COB Patient Paid Amount", "F5"),
       Amount("COB Tax Amount", "T"),
       Amount("COB Total Claim Before Taxes Amount", "T2"),
       Seg("DMG", "Other Subscriber Demographic Information", kS, 1, "1R=D8 2R 3R=F,M,U"),
       Seg("OI", "Other Insurance Coverage Information", kR, 1,
           "3R=N,Y 4S=B,C,M,P,S 6R=A,I,M,N,O,Y"),
       Seg("MOA", "Medicare Outpatient Adjudication Information", kS, 1,
           "1S 2S 3S 4S 5S 6S 7S 8S 9S"),
       MakeLoop("2330A", "Other Subscriber Name", kR, 1,
                {Name("Other Subscriber Name", kR, "IL", "2R=1,2 3R 4S 5S 7S 8R=MI,ZZ 9R"),
                 MoreName("Additional Other Subscriber Name Information"),
                 Address("Other Subscriber Address", kS),
                 City("Other Subscriber City/State/ZIP Code", kS, "1S 2S 3S 4S"),
                 Ref("Other Subscriber Secondary Identification", kS, 3, kPersonIds)}),
       MakeLoop("2330B", "Other Payer Name", kR, 1,
                {Name("Other Payer Name", kR, "PR", "2R=2 3R 8R=PI,XV 9R"),
                 MoreName("Additional Other Payer Name Information"),
                 Contact("Other Payer Contact Information", kS, 2, "ED,EM,FX,TE", "ED,EM,EX,FX,TE"),
                 Date("Claim Adjudication Date", kS, 1, "573"),
                 Ref("Other Payer Secondary Identifier", kS, 2, "2U,F8,FY,NF,TJ"),
                 Ref("Other Payer Prior Authorization or Referral Number", kS, 2, "9F,G1"),
                 Seg("REF", "Other Payer Claim Adjustment Indicator", kS, 2, "!1R=T4 2R=Y")}),
       MakeLoop("2330C", "Other Payer Patient Information", kS, 1,
                {Name("Other Payer Patient Information", kR, "QC", "2R=1"),
                 Ref("Other Payer Patient Identification", kS, 3, "1W,IG,SY")}),
       OtherPayerProvider("2330D", "Other Payer Referring Provider", 1, "DN,P3", "1,2",
                          kOtherPayerProviderIds),
       OtherPayerProvider("2330E", "Other Payer Rendering Provider", 1, "82", "1,2",
                          kOtherPayerProviderIds),
       OtherPayerProvider("2330F", "Other Payer Purchased Service Provider", 1, "QB", "1,2",
                          "1A,1B,1C,1D,EI,G2,LU,N5"),
       OtherPayerProvider("2330G", "Other Payer Service Facility Location", 1, kFacilities, "2",
                          "1A,1B,1C,1D,EI,G2,LU,N5"),
       OtherPayerProvider("2330H", "Other Payer Supervising Provider", 1, "DQ", "1",
                          "1B,1C,1D,EI,G2,N5")});
}

// The line's providers (2420A-G).
std::vector<Item> LineProviders() {
  Loop ordering = Provider("2420E", "Ordering Provider", 1, "DK",
                           std::string("2R=1 3R 4R 5S 7S ") + kProviderNumbers, "");
  ordering.items.insert(ordering.items.begin() + 2,
                        {Address("Ordering Provider Address", kS),
                         City("Ordering Provider City/State/ZIP Code", kS)});
  ordering.items.emplace_back(
      Contact("Ordering Provider Contact Information", kS, 1, "EM,FX,TE", "EM,EX,FX,TE"));
  return {
      Provider("2420A", "Rendering Provider", 1, "82", "2R=1,2 3R 4S 5S 7S 8R=24,34,XX 9R", "PE"),
      PurchasedService("2420B", "2R=1,2"),  // no name: the line's purchase names it
      Facility("2420C"),
      Supervising("2420D"),
      std::move(ordering),
      Provider("2420F", "Referring Provider", 2, "DN,P3",
               std::string("2R=1 3R 4R 5S 7S ") + kProviderNumbers, "RF"),
      MakeLoop("2420G", "Other Payer Prior Authorization or Referral Number", kS, 4,
               {Name("Other Payer Prior Authorization or Referral Number", kR, "PR",
                     "2R=2 3R 8R=PI,XV 9R"),
                Ref("Other Payer Prior Authorization or Referral Number", kR, 2, "9F,G1")}),
  };
}

Loop ServiceLine() {
  std::vector<Item> items{
      Seg("LX", "Service Line", kR, 1, "1R"),
      Seg("SV1", "Professional Service", kR, 1,
          "1R 1.1R=HC,IV,N4,ZZ 1.2R 1.3S 1.4S 1.5S 1.6S 2R 3R=F2,MJ,UN 4R 5S 7S "
          "7.1R=1,2,3,4,5,6,7,8 7.2S=1,2,3,4,5,6,7,8 7.3S=1,2,3,4,5,6,7,8 7.4S=1,2,3,4,5,6,7,8 "
          "9S=Y 11S=Y 12S=Y 15S=0"),
      Seg("SV5", "Durable Medical Equipment Service", kS, 1,
          "1R 1.1R=HC 1.2R 2R=DA 3R 4S 5S 6S=1,4,6"),
      Seg("PWK", "DMERC CMN Indicator", kS, 1, "1R=CT 2R=AB,AD,AF,AG,NS"),
      Ambulance(),
      Spinal(5),
      Seg("CR3", "Durable Medical Equipment Certification", kS, 1, "1R=I,R,S 2R=MO 3R"),
      Seg("CR5", "Home Oxygen Therapy Information", kS, 1,
          "1R=I,R,S 2R 10S 11S 12R=E,R,S 13S=1 14S=2 15S=3"),
      ConditionCodes("Ambulance Certification", 3, "07", kAmbulanceConditions),
      Seg("CRC", "Hospice Employee Indicator", kS, 1, "!1R=70 2R=N,Y 3R=65"),
      ConditionCodes("DMERC Condition Indicator", 2, "09,11", kDmercConditions),
      Date("Service Date", kR, 1, "472", "D8,RD8"),
      Date("Certification Revision Date", kS, 1, "607"),
      Date("Referral Date", kS, 1, "330"),
      Date("Begin Therapy Date", kS, 1, "463"),
      Date("Last Certification Date", kS, 1, "461"),
      Date("Order Date", kS, 1, "938"),
      Date("Date Last Seen", kS, 1, "304"),
      Date("Test Date", kS, 2, "738,739"),
      Date("Oxygen Saturation/Arterial Blood Gas Test Date", kS, 3, "480,481"),
      Date("Shipped Date", kS, 1, "011"),
      Date("Onset of Current Symptom/Illness", kS, 1, "431"),
      Date("Last X-ray", kS, 1, "455"),
      Date("Acute Manifestation", kS, 1, "453"),
      Date("Initial Treatment", kS, 1, "454"),
      Date("Similar Illness/Symptom Onset", kS, 1, "438"),
      Seg("QTY", "Anesthesia Modifying Units", kS, 5, "1R 2R"),
      Seg("MEA", "Test Result", kS, 20, "1R=OG,TR 2R=GRA,HT,R1,R2,R3,R4,ZO 3R"),
      Seg("CN1", "Contract Information", kS, 1, "1R=01,02,03,04,05,06,09 2S 3S 4S 5S 6S"),
      Ref("Repriced Line Item Reference Number", kS, 1, "9B"),
      Ref("Adjusted Repriced Line Item Reference Number", kS, 1, "9D"),
      Ref("Prior Authorization or Referral Number", kS, 2, "9F,G1"),
      Ref("Line Item Control Number", kS, 1, "6R"),
      Ref("Mammography Certification Number", kS, 1, "EW"),
      Ref("CLIA Identification", kS, 1, "X4"),
      Ref("Referring CLIA Facility Identification", kS, 1, "F4"),
      Ref("Immunization Batch Number", kS, 1, "BT"),
      Ref("Ambulatory Patient Group", kS, 4, "1S"),
      Ref("Oxygen Flow Rate", kS, 1, "TP"),
      Ref("Universal Product Number", kS, 1, "OZ,VP"),
      Amount("Sales Tax Amount", "T"),
      Amount("Approved Amount", "AAE"),
      Amount("Postage Claimed Amount", "F4"),
      Seg("K3", "File Information", kS, 10, "1R"),
      Seg("NTE", "Line Note", kS, 1, "1R=ADD,DCP,PMT,TPO 2R"),
      Seg("PS1", "Purchased Service Information", kS, 1, "1R 2R"),
      Seg("HSD", "Health Care Services Delivery", kS, 1, "1S=VS 2S 3S 4S 5S 6S 7S 8S"),
      Seg("HCP", "Line Pricing/Repricing Information", kS, 1,
          "1R 2R 3S 4S 5S 6S 7S 9S=HC,IV,ZZ 10S 11S=DA,UN 12S 13S 14S 15S"),
      MakeLoop("2410", "Drug Identification", kS, 25,
               {Seg("LIN", "Drug Identification", kR, 1, "2R=N4 3R"),
                Seg("CTP", "Drug Pricing", kR, 1, "4R 5R 5.1R=F2,GR,ML,UN"),
                Ref("Prescription Number", kS, 1, "XZ,VY")}),
  };
  for (Item& provider : LineProviders()) items.push_back(std::move(provider));
  items.emplace_back(MakeLoop("2430", "Line Adjudication Information", kS, 25,
                              {Seg("SVD", "Line Adjudication Information", kR, 1,
                                   "1R 2R 3R 3.1R=HC,IV,ZZ 3.2R 3.3S 3.4S 3.5S 3.6S 3.7S 5R 6S"),
                               Seg("CAS", "Line Adjustment", kS, 99, kAdjustments),
                               Date("Line Adjudication Date", kR, 1, "573")}));
  items.emplace_back(
      MakeLoop("2440", "Form Identification Code", kS, 5,
               {Seg("LQ", "Form Identification Code", kR, 1, "1R=AS,UT 2R"),
                Seg("FRM", "Supporting Documentation", kR, 99, "1R 2S=N,W,Y 3S 4S 5S")}));
  return MakeLoop("2400", "Service Line", kR, 50, std::move(items));
}

std::vector<Item> ClaimDates() {
  return {
      Date("Initial Treatment", kS, 1, "454"),
      Date("Date Last Seen", kS, 1, "304"),
      Date("Onset of Current Illness/Symptom", kS, 1, "431"),
      Date("Referral Date", kS, 1, "330"),
      Date("Acute Manifestation", kS, 5, "453"),
      Date("Similar Illness/Symptom Onset", kS, 10, "438"),
      RequiredWhen(Date("Accident", kS, 10, "439", "D8,DT"),
                   When("2300", "CLM", 11, 0, "AA,OA",
                        "the claim is related to an accident (CLM11 AA or OA)")),
      Date("Last Menstrual Period", kS, 1, "484"),
      Date("Last X-ray", kS, 1, "455"),
      Date("Hearing and Vision Prescription Date", kS, 1, "471"),
      Date("Disability Begin", kS, 5, "360"),
      Date("Disability End", kS, 5, "361"),
      Date("Last Worked", kS, 1, "297"),
      Date("Authorized Return to Work", kS, 1, "296"),
      Date("Admission", kS, 1, "435"),
      Date("Discharge", kS, 1, "096"),
      Date("Assumed and Relinquished Care Dates", kS, 2, "090,091"),
  };
}

Loop ClaimInformation(Usage usage) {
  std::vector<Item> items{RequiredWhen(
      Seg("CLM", "Claim Information", kR, 1,
          "1R 2R 5R 5.1R 5.3R=1,6,7,8 6R=N,Y 7R=A,B,C,P 8R=N,Y 9R=A,I,M,N,O,Y 10S=B,C,M,P,S "
          "11S 11.1R=AA,AP,EM,OA 11.2S=AA,AP,EM,OA 11.3S=AA,AP,EM,OA 11.4S 11.5S "
          "12S=01,02,03,05,07,08,09 16S=P 20S=1,2,3,4,5,6,7,8,9,10,11"),
      11, 4, When("", "CLM", 11, 0, "AA", "the claim is related to an auto accident (CLM11 AA)"))};
  for (Item& date : ClaimDates()) items.push_back(std::move(date));
  const std::vector<Item> rest{
      Seg("PWK", "Claim Supplemental Information", kS, 10,
          "1R=77,AS,B2,B3,B4,CT,DA,DG,DS,EB,MT,NN,OB,OZ,PN,PO,PZ,RB,RR,RT 2R=AA,BM,EL,EM,FX "
          "5S=AC 6S"),
      Seg("CN1", "Contract Information", kS, 1, "1R=02,03,04,05,06,09 2S 3S 4S 5S 6S"),
      Amount("Credit/Debit Card Maximum Amount", "MA"),
      Amount("Patient Amount Paid", "F5"),
      Amount("Total Purchased Service Amount", "NE"),
      Seg("REF", "Service Authorization Exception Code", kS, 1, "!1R=4N 2R=1,2,3,4,5,6,7"),
      Seg("REF", "Mandatory Medicare Crossover Indicator", kS, 1, "!1R=F5 2R=Y,N"),
      Ref("Mammography Certification Number", kS, 1, "EW"),
      Ref("Prior Authorization or Referral Number", kS, 2, "9F,G1"),
      Ref("Original Reference Number", kS, 1, "F8"),
      Ref("CLIA Number", kS, 3, "X4"),
      Ref("Repriced Claim Number", kS, 1, "9A"),
      Ref("Adjusted Repriced Claim Number", kS, 1, "9C"),
      Ref("Investigational Device Exemption Number", kS, 1, "LX"),
      Ref("Claim Identification Number for Clearinghouses", kS, 1, "D9"),
      Ref("Ambulatory Patient Group", kS, 4, "1S"),
      Ref("Medical Record Number", kS, 1, "EA"),
      Ref("Demonstration Project Identifier", kS, 1, "P4"),
      Seg("K3", "File Information", kS, 10, "1R"),
      Seg("NTE", "Claim Note", kS, 1, "1R=ADD,CER,DCP,DGN,PMT,TPO 2R"),
      RequiredWhen(Ambulance(), When("2300", "CLM", 5, 1, "41,42",
                                     "the claim is for ambulance services (CLM05-1 41 or 42)")),
      Spinal(1),
      ConditionCodes("Ambulance Certification", 3, "07", kAmbulanceConditions),
      ConditionCodes("Patient Condition Information: Vision", 3, "E1,E2,E3", "L1,L2,L3,L4,L5"),
      Seg("CRC", "Homebound Indicator", kS, 1, "!1R=75 2R=Y 3R=IH"),
      ConditionCodes("EPSDT Referral", 1, "ZZ", "AV,NU,S2,ST"),
      Seg("HI", "Health Care Diagnosis Code", kS, 1,
          "1R 1.1R=BK 1.2R 2S 2.1R=BF 2.2R 3S 3.1R=BF 3.2R 4S 4.1R=BF 4.2R 5S 5.1R=BF 5.2R "
          "6S 6.1R=BF 6.2R 7S 7.1R=BF 7.2R 8S 8.1R=BF 8.2R"),
      Seg("HCP", "Claim Pricing/Repricing Information", kS, 1, "1R 2R 3S 4S 5S 6S 7S 13S 14S 15S"),
      MakeLoop(
          "2305", "Home Health Care Plan Information", kS, 6,
          {Seg("CR7", "Home Health Care Plan Information", kR, 1, "1R=AI,MS,OT,PT,SN,ST 2R 3R"),
           Seg("HSD", "Health Care Services Delivery", kS, 3, "1S=VS 2S 3S 4S 5S 6S 7S 8S")}),
      Provider("2310A", "Referring Provider", 2, "DN,P3",
               std::string("2R=1,2 3R 4S 5S 7S ") + kProviderNumbers, "RF"),
      Provider("2310B", "Rendering Provider", 1, "82", "2R=1,2 3R 4S 5S 7S 8R=24,34,XX 9R", "PE"),
      PurchasedService("2310C", "2R=1,2 3R 4S 5S"),
      Facility("2310D"),
      Supervising("2310E"),
      OtherSubscriber(),
      ServiceLine(),
  };
  items.insert(items.end(), rest.begin(), rest.end());
  return MakeLoop("2300", "Claim Information", usage, 100, std::move(items));
}

Loop SubscriberName() {
  return MakeLoop(
      "2010BA", "Subscriber Name", kR, 1,
      {Name("Subscriber Name", kR, "IL", "2R=1,2 3R 4S 5S 7S 8S=MI,ZZ 9S"),
       MoreName("Additional Subscriber Name Information"),
       RequiredWhen(Address("Subscriber Address", kS), SubscriberIsPatient()),
       RequiredWhen(City("Subscriber City/State/ZIP Code", kS), SubscriberIsPatient()),
       RequiredWhen(Seg("DMG", "Subscriber Demographic Information", kS, 1, "1R=D8 2R 3R=F,M,U"),
                    SubscriberIsPatient()),
       Ref("Subscriber Secondary Identification", kS, 4, kPersonIds),
       Ref("Property and Casualty Claim Number", kS, 1, "Y4")});
}

Loop Patient() {
  return RequiredWhen(
      MakeLoop("2000C", "Patient Hierarchical Level", kS, kMany,
               {Seg("HL", "Patient Hierarchical Level", kR, 1, "1R 2R !3R=23 4R=0"),
                Seg("PAT", "Patient Information", kR, 1,
                    "1R=01,04,05,07,09,10,15,17,19,20,21,22,23,24,29,32,33,34,36,39,40,41,43,53,G8 "
                    "5S=D8 6S 7S=01 8S 9S=Y"),
                MakeLoop("2010CA", "Patient Name", kR, 1,
                         {Name("Patient Name", kR, "QC", "2R=1 3R 4R 5S 7S 8S=MI,ZZ 9S"),
                          MoreName("Additional Patient Name Information"),
                          Address("Patient Address", kR), City("Patient City/State/ZIP Code", kR),
                          Seg("DMG", "Patient Demographic Information", kR, 1, "1R=D8 2R 3R=F,M,U"),
                          Ref("Patient Secondary Identification", kS, 5, kPersonIds),
                          Ref("Property and Casualty Claim Number", kS, 1, "Y4")}),
                ClaimInformation(kR)}),
      When("2000B", "HL", 4, 0, "1", "the subscriber is not the patient (HL04 1)"));
}

Loop Subscriber() {
  return MakeLoop(
      "2000B", "Subscriber Hierarchical Level", kR, kMany,
      {Seg("HL", "Subscriber Hierarchical Level", kR, 1, "1R 2R !3R=22 4R=0,1"),
       RequiredWhen(
           Seg("SBR", "Subscriber Information", kR, 1,
               "1R=P,S,T 2S=18 3S 4S 5S=12,13,14,15,16,41,42,43,47 " + Coded("9S", kFilingCodes)),
           2, 0, SubscriberIsPatient()),
       Seg("PAT", "Patient Information", kS, 1, "5S=D8 6S 7S=01 8S 9S=Y"), SubscriberName(),
       MakeLoop("2010BB", "Payer Name", kR, 1,
                {Name("Payer Name", kR, "PR", "2R=2 3R 8R=PI,XV 9R"),
                 MoreName("Additional Payer Name Information"), Address("Payer Address", kS),
                 City("Payer City/State/ZIP Code", kS),
                 Ref("Payer Secondary Identification", kS, 3, "2U,FY,NF,TJ")}),
       MakeLoop("2010BC", "Responsible Party Name", kS, 1,
                {Name("Responsible Party Name", kR, "QD", "2R=1,2 3R 4S 5S 7S"),
                 MoreName("Additional Responsible Party Name Information"),
                 Address("Responsible Party Address", kR),
                 City("Responsible Party City/State/ZIP Code", kR)}),
       MakeLoop("2010BD", "Credit/Debit Card Holder Name", kS, 1,
                {Name("Credit/Debit Card Holder Name", kR, "AO", "2R=1,2 3R 4S 5S 7S 8R=MI 9R"),
                 MoreName("Additional Credit/Debit Card Holder Name Information"),
                 Ref("Credit/Debit Card Information", kS, 2, "AB,BB")}),
       RequiredWhen(ClaimInformation(kS), SubscriberIsPatient()), Patient()});
}

Loop BillingProvider() {
  return MakeLoop(
      "2000A", "Billing/Pay-to Provider Hierarchical Level", kR, kMany,
      {Seg("HL", "Billing/Pay-to Provider Hierarchical Level", kR, 1, "1R !3R=20 4R=1"),
       Seg("PRV", "Billing/Pay-to Provider Specialty Information", kS, 1, "1R=BI,PT 2R=ZZ 3R"),
       Seg("CUR", "Foreign Currency Information", kS, 1, "1R=85 2R"),
       MakeLoop(
           "2010AA", "Billing Provider Name", kR, 1,
           {Name("Billing Provider Name", kR, "85", "2R=1,2 3R 4S 5S 7S 8R=24,34,XX 9R"),
            MoreName("Additional Billing Provider Name Information"),
            Address("Billing Provider Address", kR),
            City("Billing Provider City/State/ZIP Code", kR),
            Ref("Billing Provider Secondary Identification", kS, 8, kPaidProviderIds),
            Ref("Credit/Debit Card Billing Information", kS, 8, "06,8U,EM,IJ,LU,RB,ST,TT"),
            Contact("Billing Provider Contact Information", kS, 2, "EM,FX,TE", "EM,EX,FX,TE")}),
       MakeLoop(
           "2010AB", "Pay-to Provider Name", kS, 1,
           {Name("Pay-to Provider Name", kR, "87", "2R=1,2 3R 4S 5S 7S 8R=24,34,XX 9R"),
            MoreName("Additional Pay-to Provider Name Information"),
            Address("Pay-to Provider Address", kR), City("Pay-to Provider City/State/ZIP Code", kR),
            Ref("Pay-to Provider Secondary Identification", kS, 5, kPaidProviderIds)}),
       Subscriber()});
}

Loop TransactionSet() {
  return MakeLoop("ST", "Transaction Set", kR, kMany,
                  {Seg("ST", "Transaction Set Header", kR, 1, "1R=837 2R"),
                   Seg("BHT", "Beginning of Hierarchical Transaction", kR, 1,
                       "1R=0019 2R=00,18 3R 4R 5R 6R=CH,RP"),
                   Seg("REF", "Transmission Type Identification", kR, 1,
                       "!1R=87 2R=004010X098A1,004010X098DA1"),
                   MakeLoop("1000A", "Submitter Name", kR, 1,
                            {Name("Submitter Name", kR, "41", "2R=1,2 3R 4S 5S 8R=46 9R"),
                             MoreName("Additional Submitter Name Information"),
                             Contact("Submitter EDI Contact Information", kR, 2, "ED,EM,FX,TE",
                                     "ED,EM,EX,FX,TE")}),
                   MakeLoop("1000B", "Receiver Name", kR, 1,
                            {Name("Receiver Name", kR, "40", "2R=2 3R 8R=46 9R"),
                             MoreName("Receiver Additional Name Information")}),
                   BillingProvider(), Seg("SE", "Transaction Set Trailer", kR, 1, "1R 2R")});
}

Guide Build() {
  const std::string version = "004010X098A1";
  Loop interchange = Interchange("11R=U 12R=00401", version, TransactionSet());
  return Guide{version, "837", std::move(interchange), Dictionary004010(),
               "2300",  1,     "837 Professional"};
}

}  // namespace

const Guide& Guide004010X098A1() {
  static const Guide kGuide = Build();
  return kGuide;
}

}  // namespace halcyra::x12utils::guide
