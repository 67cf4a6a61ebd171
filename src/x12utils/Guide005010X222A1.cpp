// The 837 Professional implementation guide 005010X222A1 as data: its loops in order
// with their segments, usage, repeats, situational rules and the codes each element
// may carry.
#include "x12utils/GuideTables.h"

namespace halcyra::x12utils::guide {
namespace {

constexpr const char* kFilingCodes =
    "11,12,13,14,15,16,17,AM,BL,CH,CI,DS,FI,HM,LM,MA,MB,MC,OF,TV,VA,WC,ZZ";
constexpr const char* kPayerSequence = "A,B,C,D,E,F,G,H,P,S,T,U";
constexpr const char* kInsuranceTypes = "12,13,14,15,16,41,42,43,47";
constexpr const char* kRelationships = "01,18,19,20,21,39,40,53,G8";
constexpr const char* kPersonName = "3R 4S 5S 7S";
constexpr const char* kNpi = "8S=XX 9S";
constexpr const char* kPayerId = "2R=2 3R 8R=PI,XV 9R";
constexpr const char* kAdjustments =
    "1R=CO,OA,PI,PR 2R 3R 4S 5S 6S 7S 8S 9S 10S 11S 12S 13S 14S 15S 16S 17S 18S 19S";
constexpr const char* kAmbulanceConditions = "01,04,05,06,07,08,09,12";
constexpr const char* kDmercConditions = "37,38,AL,P1,ZV";
constexpr const char* kAttachmentTypes =
    "03,04,05,06,07,08,09,10,11,13,15,21,A3,A4,AM,AS,B2,B3,B4,BR,BS,BT,CB,CK,D2,DA,DB,DG,DJ,"
    "DS,EB,HC,HR,I5,IR,LA,M1,MT,NN,OB,OC,OD,OE,OX,OZ,P4,P5,PE,PN,PO,PQ,PY,PZ,RB,RR,RT,RX,SG,V5,"
    "XP";
constexpr const char* kPointers = "1,2,3,4,5,6,7,8,9,10,11,12";

// "2R=1 3R 4S 5S 7S 8S=XX 9S": a person's name with an NPI.
std::string PersonWithNpi(std::string_view types = "1") {
  return Coded("2R", types) + " " + kPersonName + " " + kNpi;
}

// The address every 005010 N4 shares: the country subdivision added.
SegmentUse City005010(std::string name, Usage usage) {
  return City(std::move(name), usage, "1R 2R 3R 4S 7S");
}

SegmentUse Phone(std::string name) {
  return Seg("PER", std::move(name), kS, 1, "1R=IC 2S 3R=TE 4R 5S=EX 6S");
}

SegmentUse Contact005010(std::string name, Usage usage, int max_use) {
  return Seg("PER", std::move(name), usage, max_use,
             "1R=IC 2S 3R=EM,FX,TE 4R 5S=EM,EX,FX,TE 6S 7S=EM,EX,FX,TE 8S");
}

// A loop of a provider: its name, then (when given) specialty, address and contact,
// then its identifiers.
struct ProviderShape {
  std::string_view entities;
  std::string name_elements;
  std::string_view refs;
  int max_refs = 3;
  bool specialty = false;
  bool address = false;
  bool contact = false;
};

Loop Provider(std::string id, const std::string& name, Usage usage, int max_repeat,
              const ProviderShape& shape) {
  std::vector<Item> items{Name(name + " Name", kR, shape.entities, shape.name_elements)};
  if (shape.specialty)
    items.emplace_back(Seg("PRV", name + " Specialty Information", kS, 1, "!1R=PE 2R=PXC 3R"));
  if (shape.address) {
    items.emplace_back(Address(name + " Address", kR));
    items.emplace_back(City005010(name + " City, State, ZIP Code", kR));
  }
  items.emplace_back(Ref(name + " Secondary Identification", kS, shape.max_refs, shape.refs));
  if (shape.contact) items.emplace_back(Contact005010(name + " Contact Information", kS, 1));
  return MakeLoop(std::move(id), name + " Name", usage, max_repeat, std::move(items));
}

// A place: its name and street address; the loop is named `loop_name`, or as the place.
Loop Location(std::string id, const std::string& place, std::string_view entity,
              std::string_view name_elements, std::string loop_name = "") {
  if (loop_name.empty()) loop_name = place;
  return MakeLoop(std::move(id), loop_name, kS, 1,
                  {Name(loop_name, kR, entity, name_elements), Address(place + " Address", kR),
                   City005010(place + " City, State, ZIP Code", kR)});
}

Loop Facility(std::string id) {
  return Provider(std::move(id), "Service Facility Location", kS, 1,
                  {"77", std::string("2R=2 3R ") + kNpi, "0B,G2,LU", 3, false, true, false});
}

SegmentUse Ambulance() {
  return Seg("CR1", "Ambulance Transport Information", kS, 1,
             "1S=LB 2S 4R=A,B,C,D,E 5R=DH 6R 9S 10S");
}

SegmentUse Diagnoses() {
  // One HI table entry for the claim's uses of HI (diagnoses, anesthesia related
  // procedures, conditions): which qualifiers pair is a named check.
  std::string elements = "1R 1.1R=ABK,BK,BP,BG 1.2R";
  for (int n = 2; n <= 12; ++n) {
    const std::string at = std::to_string(n);
    elements += " " + at + "S " + Coded(at + ".1R", "ABF,BF,BO,BG") + " " + at + ".2R";
  }
  return Seg("HI", "Health Care Information Codes", kR, 4, elements);
}

std::vector<Item> ClaimDates() {
  return {
      Date("Onset of Current Illness or Symptom", kS, 1, "431"),
      Date("Initial Treatment Date", kS, 1, "454"),
      Date("Last Seen Date", kS, 1, "304"),
      Date("Acute Manifestation", kS, 1, "453"),
      RequiredWhen(Date("Accident", kS, 1, "439"),
                   When("2300", "CLM", 11, 0, "AA,OA",
                        "the claim is related to an accident (CLM11 AA or OA)")),
      Date("Last Menstrual Period", kS, 1, "484"),
      Date("Last X-ray Date", kS, 1, "455"),
      Date("Hearing and Vision Prescription Date", kS, 1, "471"),
      Date("Disability Dates", kS, 1, "314,360,361", "D8,RD8"),
      Date("Last Worked", kS, 1, "297"),
      Date("Authorized Return to Work", kS, 1, "296"),
      Date("Admission", kS, 1, "435"),
      Date("Discharge", kS, 1, "096"),
      Date("Assumed and Relinquished Care Dates", kS, 2, "090,091"),
      Date("Property and Casualty Date of First Contact", kS, 1, "444"),
      Date("Repricer Received Date", kS, 1, "050"),
  };
}

std::vector<Item> ClaimReferences() {
  return {
      Seg("REF", "Service Authorization Exception Code", kS, 1, "!1R=4N 2R=1,2,3,4,5,6,7"),
      Seg("REF", "Mandatory Medicare Crossover Indicator", kS, 1, "!1R=F5 2R=N,Y"),
      Ref("Mammography Certification Number", kS, 1, "EW"),
      Ref("Referral Number", kS, 1, "9F"),
      Ref("Prior Authorization", kS, 1, "G1"),
      Ref("Payer Claim Control Number", kS, 1, "F8"),
      Ref("Clinical Laboratory Improvement Amendment (CLIA) Number", kS, 1, "X4"),
      Ref("Repriced Claim Number", kS, 1, "9A"),
      Ref("Adjusted Repriced Claim Number", kS, 1, "9C"),
      Ref("Investigational Device Exemption Number", kS, 1, "LX"),
      Ref("Claim Identifier for Transmission Intermediaries", kS, 1, "D9"),
      Ref("Medical Record Number", kS, 1, "EA"),
      Ref("Demonstration Project Identifier", kS, 1, "P4"),
      Ref("Care Plan Oversight", kS, 1, "1J"),
  };
}

std::vector<Item> ClaimProviders() {
  return {
      Provider("2310A", "Referring Provider", kS, 2,
               {"DN,P3", PersonWithNpi(), "0B,1G,G2", 3, false, false, false}),
      Provider("2310B", "Rendering Provider", kS, 1,
               {"82", PersonWithNpi("1,2"), "0B,1G,G2,LU", 4, true, false, false}),
      Facility("2310C"),
      Provider("2310D", "Supervising Provider", kS, 1,
               {"DQ", PersonWithNpi(), "0B,1G,G2,LU", 4, false, false, false}),
      Location("2310E", "Ambulance Pick-up Location", "PW", "2R=2"),
      Location("2310F", "Ambulance Drop-off Location", "45", "2R=2 3S"),
  };
}

Loop OtherSubscriber() {
  return MakeLoop(
      "2320", "Other Subscriber Information", kS, 10,
      {Seg("SBR", "Other Subscriber Information", kR, 1,
           Coded("1R", kPayerSequence) + " " + Coded("2R", kRelationships) + " 3S 4S " +
               Coded("5S", kInsuranceTypes) + " " + Coded("9R", kFilingCodes)),
       Seg("CAS", "Claim Level Adjustments", kS, 5, kAdjustments), Amount("Payer Paid Amount", "D"),
       Amount("Non-Covered Amount", "A8"), Amount("Remaining Patient Liability", "EAF"),
       Seg("OI", "Other Insurance Coverage Information", kR, 1, "3R=N,W,Y 4S=P 6R=I,Y"),
       Seg("MOA", "Outpatient Adjudication Information", kS, 1, "1S 2S 3S 4S 5S 6S 7S 8S 9S"),
       MakeLoop("2330A", "Other Subscriber Name", kR, 1,
                {Name("Other Subscriber Name", kR, "IL",
                      std::string("2R=1,2 ") + kPersonName + " 8R=II,MI 9R"),
                 Address("Other Subscriber Address", kS),
                 City005010("Other Subscriber City, State, ZIP Code", kS),
                 Ref("Other Subscriber Secondary Identification", kS, 1, "SY")}),
       MakeLoop("2330B", "Other Payer Name", kR, 1,
                {Name("Other Payer Name", kR, "PR", kPayerId), Address("Other Payer Address", kS),
                 City005010("Other Payer City, State, ZIP Code", kS),
                 Date("Claim Check or Remittance Date", kS, 1, "573"),
                 Ref("Other Payer Secondary Identifier", kS, 2, "2U,EI,FY,NF"),
                 Ref("Other Payer Prior Authorization Number", kS, 1, "G1"),
                 Ref("Other Payer Referral Number", kS, 1, "9F"),
                 Seg("REF", "Other Payer Claim Adjustment Indicator", kS, 1, "!1R=T4 2R=Y"),
                 Ref("Other Payer Claim Control Number", kS, 1, "F8")}),
       OtherPayerProvider("2330C", "Other Payer Referring Provider", 2, "DN,P3", "1", "0B,1G,G2"),
       OtherPayerProvider("2330D", "Other Payer Rendering Provider", 1, "82", "1,2", "0B,1G,G2,LU"),
       OtherPayerProvider("2330E", "Other Payer Service Facility Location", 1, "77", "2",
                          "0B,G2,LU"),
       OtherPayerProvider("2330F", "Other Payer Supervising Provider", 1, "DQ", "1", "0B,1G,G2,LU"),
       OtherPayerProvider("2330G", "Other Payer Billing Provider", 1, "85", "1,2", "G2,LU", 2)});
}

std::vector<Item> LineProviders() {
  return {
      Provider("2420A", "Rendering Provider", kS, 1,
               {"82", PersonWithNpi("1,2"), "0B,1G,G2,LU", 20, true, false, false}),
      Provider("2420B", "Purchased Service Provider", kS, 1,
               {"QB", std::string("2R=1,2 ") + kNpi, "0B,G2", 20, false, false, false}),
      Facility("2420C"),
      Provider("2420D", "Supervising Provider", kS, 1,
               {"DQ", PersonWithNpi(), "0B,1G,G2,LU", 20, false, false, false}),
      MakeLoop("2420E", "Ordering Provider Name", kS, 1,
               {Name("Ordering Provider Name", kR, "DK", PersonWithNpi()),
                Address("Ordering Provider Address", kS),
                City005010("Ordering Provider City, State, ZIP Code", kS),
                Ref("Ordering Provider Secondary Identification", kS, 20, "0B,1G,G2"),
                Contact005010("Ordering Provider Contact Information", kS, 1)}),
      Provider("2420F", "Referring Provider", kS, 2,
               {"DN,P3", PersonWithNpi(), "0B,1G,G2", 20, false, false, false}),
      Location("2420G", "Ambulance Pick-up Location", "PW", "2R=2"),
      Location("2420H", "Ambulance Drop-off Location", "45", "2R=2 3S"),
  };
}

std::vector<Item> LineDates() {
  return {
      Date("Date - Service Date", kR, 1, "472", "D8,RD8"),
      Date("Prescription Date", kS, 1, "471"),
      Date("Certification Revision/Recertification Date", kS, 1, "607"),
      Date("Begin Therapy Date", kS, 1, "463"),
      Date("Last Certification Date", kS, 1, "461"),
      Date("Last Seen Date", kS, 1, "304"),
      Date("Test Date", kS, 2, "738,739"),
      Date("Shipped Date", kS, 1, "011"),
      Date("Last X-ray Date", kS, 1, "455"),
      Date("Initial Treatment Date", kS, 1, "454"),
  };
}

std::vector<Item> LineReferences() {
  return {
      Ref("Repriced Line Item Reference Number", kS, 1, "9B"),
      Ref("Adjusted Repriced Line Item Reference Number", kS, 1, "9D"),
      Ref("Prior Authorization", kS, 5, "G1"),
      Ref("Line Item Control Number", kS, 1, "6R"),
      Ref("Mammography Certification Number", kS, 1, "EW"),
      Ref("Clinical Laboratory Improvement Amendment (CLIA) Number", kS, 1, "X4"),
      Ref("Referring Clinical Laboratory Improvement Amendment (CLIA) Facility Identification", kS,
          1, "F4"),
      Ref("Immunization Batch Number", kS, 1, "BT"),
      Ref("Referral Number", kS, 5, "9F"),
  };
}

Loop ServiceLine() {
  std::vector<Item> items{
      Seg("LX", "Service Line Number", kR, 1, "1R"),
      Seg("SV1", "Professional Service", kR, 1,
          "1R 1.1R=ER,HC,IV,WK 1.2R 1.3S 1.4S 1.5S 1.6S 1.7S 2R 3R=MJ,UN 4R 5S 7R " +
              Coded("7.1R", kPointers) + " " + Coded("7.2S", kPointers) + " " +
              Coded("7.3S", kPointers) + " " + Coded("7.4S", kPointers) +
              " 9S=Y 11S=Y 12S=Y 15S=0"),
      Seg("SV5", "Durable Medical Equipment Service", kS, 1,
          "1R 1.1R=HC 1.2R 2R=DA 3R 4S 5S 6S=1,4,6"),
      Seg("PWK", "Line Supplemental Information", kS, 10,
          Coded("!1R", kAttachmentTypes) + " 2R=AA,BM,EL,EM,FT,FX 5S=AC 6S"),
      Seg("PWK", "Durable Medical Equipment Certificate of Medical Necessity Indicator", kS, 1,
          "!1R=CT 2R=AB,AD,AF,AG,NS"),
      Ambulance(),
      Seg("CR3", "Durable Medical Equipment Certification", kS, 1, "1R=I,R,S 2R=MO 3R"),
      ConditionCodes("Ambulance Certification", 3, "07", kAmbulanceConditions),
      Seg("CRC", "Hospice Employee Indicator", kS, 1, "!1R=70 2R=N,Y 3R=65"),
      ConditionCodes("Condition Indicator/Durable Medical Equipment", 1, "09", kDmercConditions),
  };
  for (Item& date : LineDates()) items.push_back(std::move(date));
  const std::vector<Item> middle{
      Seg("QTY", "Ambulance Patient Count", kS, 1, "!1R=PT 2R"),
      Seg("QTY", "Obstetric Anesthesia Additional Units", kS, 1, "!1R=FL 2R"),
      Seg("MEA", "Test Result", kS, 5, "1R=OG,TR 2R=HT,R1,R2,R3,R4 3R"),
      Seg("CN1", "Contract Information", kS, 1, "1R=01,02,03,04,05,06,09 2S 3S 4S 5S 6S"),
  };
  items.insert(items.end(), middle.begin(), middle.end());
  for (Item& reference : LineReferences()) items.push_back(std::move(reference));
  const std::vector<Item> rest{
      Amount("Sales Tax Amount", "T"),
      Amount("Postage Claimed Amount", "F4"),
      Seg("K3", "File Information", kS, 10, "1R"),
      Seg("NTE", "Line Note", kS, 1, "!1R=ADD,DCP 2R"),
      Seg("NTE", "Third Party Organization Notes", kS, 1, "!1R=TPO 2R"),
      Seg("PS1", "Purchased Service Information", kS, 1, "1R 2R"),
      Seg("HCP", "Line Pricing/Repricing Information", kS, 1,
          "1R 2R 3S 4S 5S 6S 7S 9S=ER,HC,IV,WK 10S 11S=MJ,UN 12S 13S 14S 15S"),
      MakeLoop("2410", "Drug Identification", kS, 1,
               {Seg("LIN", "Drug Identification", kR, 1, "2R=EN,EO,HI,N4,ON,UK,UP 3R"),
                Seg("CTP", "Drug Quantity", kR, 1, "4R 5R 5.1R=F2,GR,ME,ML,UN"),
                Ref("Prescription or Compound Drug Association Number", kS, 1, "VY,XZ")}),
  };
  items.insert(items.end(), rest.begin(), rest.end());
  for (Item& provider : LineProviders()) items.push_back(std::move(provider));
  items.emplace_back(
      MakeLoop("2430", "Line Adjudication Information", kS, 15,
               {Seg("SVD", "Line Adjudication Information", kR, 1,
                    "1R 2R 3R 3.1R=ER,HC,HP,IV,WK 3.2R 3.3S 3.4S 3.5S 3.6S 3.7S 5R 6S"),
                Seg("CAS", "Line Adjustment", kS, 5, kAdjustments),
                Date("Line Check or Remittance Date", kR, 1, "573"),
                Amount("Remaining Patient Liability", "EAF")}));
  items.emplace_back(
      MakeLoop("2440", "Form Identification Code", kS, kMany,
               {Seg("LQ", "Form Identification Code", kR, 1, "1R=AS,UT 2R"),
                Seg("FRM", "Supporting Documentation", kR, 99, "1R 2S=N,W,Y 3S 4S 5S")}));
  return MakeLoop("2400", "Service Line Number", kR, 50, std::move(items));
}

Loop ClaimInformation(Usage usage) {
  std::vector<Item> items{RequiredWhen(
      Seg("CLM", "Claim Information", kR, 1,
          "1R 2R 5R 5.1R 5.2R=B 5.3R=1,6,7,8 6R=N,Y 7R=A,B,C 8R=N,W,Y 9R=I,Y 10S=P 11S "
          "11.1R=AA,EM,OA 11.2S=AA,EM,OA 11.3S=AA,EM,OA 11.4S 11.5S 12S=02,03,05,09 "
          "20S=1,2,3,4,5,6,7,8,9,10,11,15"),
      11, 4, When("", "CLM", 11, 0, "AA", "the claim is related to an auto accident (CLM11 AA)"))};
  for (Item& date : ClaimDates()) items.push_back(std::move(date));
  const std::vector<Item> supplements{
      Seg("PWK", "Claim Supplemental Information", kS, 10,
          Coded("1R", kAttachmentTypes) + ",CT 2R=AA,BM,EL,EM,FT,FX 5S=AC 6S"),
      Seg("CN1", "Contract Information", kS, 1, "1R=01,02,03,04,05,06,09 2S 3S 4S 5S 6S"),
      Amount("Patient Amount Paid", "F5"),
  };
  items.insert(items.end(), supplements.begin(), supplements.end());
  for (Item& reference : ClaimReferences()) items.push_back(std::move(reference));
  const std::vector<Item> rest{
      Seg("K3", "File Information", kS, 10, "1R"),
      Seg("NTE", "Claim Note", kS, 1, "1R=ADD,CER,DCP,DGN,TPO 2R"),
      RequiredWhen(Ambulance(), When("2300", "CLM", 5, 1, "41,42",
                                     "the claim is for ambulance services (CLM05-1 41 or 42)")),
      Seg("CR2", "Spinal Manipulation Service Information", kS, 1, "8R=A,C,D,E,F,G,M 10S 11S"),
      ConditionCodes("Ambulance Certification", 3, "07", kAmbulanceConditions),
      ConditionCodes("Patient Condition Information: Vision", 3, "E1,E2,E3", "L1,L2,L3,L4,L5"),
      Seg("CRC", "Homebound Indicator", kS, 1, "!1R=75 2R=Y 3R=IH"),
      ConditionCodes("EPSDT Referral", 1, "ZZ", "AV,NU,S2,ST"),
      Diagnoses(),
      Seg("HCP", "Claim Pricing/Repricing Information", kS, 1, "1R 2R 3S 4S 5S 6S 7S 13S 14S 15S"),
  };
  items.insert(items.end(), rest.begin(), rest.end());
  for (Item& provider : ClaimProviders()) items.push_back(std::move(provider));
  items.emplace_back(OtherSubscriber());
  items.emplace_back(ServiceLine());
  return MakeLoop("2300", "Claim Information", usage, 100, std::move(items));
}

Loop SubscriberName() {
  return MakeLoop(
      "2010BA", "Subscriber Name", kR, 1,
      {Name("Subscriber Name", kR, "IL", std::string("2R=1,2 ") + kPersonName + " 8S=II,MI 9S"),
       RequiredWhen(Address("Subscriber Address", kS), SubscriberIsPatient()),
       RequiredWhen(City005010("Subscriber City, State, ZIP Code", kS), SubscriberIsPatient()),
       RequiredWhen(Seg("DMG", "Subscriber Demographic Information", kS, 1, "1R=D8 2R 3R=F,M,U"),
                    SubscriberIsPatient()),
       Ref("Subscriber Secondary Identification", kS, 1, "SY"),
       Ref("Property and Casualty Claim Number", kS, 1, "Y4"),
       Phone("Property and Casualty Subscriber Contact Information")});
}

Loop Patient() {
  return RequiredWhen(
      MakeLoop("2000C", "Patient Hierarchical Level", kS, kMany,
               {Seg("HL", "Patient Hierarchical Level", kR, 1, "1R 2R !3R=23 4R=0"),
                Seg("PAT", "Patient Information", kR, 1,
                    Coded("1R", "01,19,20,21,39,40,53,G8") + " 5S=D8 6S 7S=01 8S 9S=Y"),
                MakeLoop("2010CA", "Patient Name", kR, 1,
                         {Name("Patient Name", kR, "QC", std::string("2R=1 ") + kPersonName),
                          Address("Patient Address", kR),
                          City005010("Patient City, State, ZIP Code", kR),
                          Seg("DMG", "Patient Demographic Information", kR, 1, "1R=D8 2R 3R=F,M,U"),
                          Ref("Property and Casualty Claim Number", kS, 1, "Y4"),
                          Ref("Property and Casualty Patient Identifier", kS, 1, "1W,SY"),
                          Phone("Property and Casualty Patient Contact Information")}),
                ClaimInformation(kR)}),
      When("2000B", "HL", 4, 0, "1", "the subscriber is not the patient (HL04 1)"));
}

Loop Subscriber() {
  return MakeLoop(
      "2000B", "Subscriber Hierarchical Level", kR, kMany,
      {Seg("HL", "Subscriber Hierarchical Level", kR, 1, "1R 2R !3R=22 4R=0,1"),
       RequiredWhen(Seg("SBR", "Subscriber Information", kR, 1,
                        Coded("1R", kPayerSequence) + " 2S=18 3S 4S " +
                            Coded("5S", kInsuranceTypes) + " " + Coded("9R", kFilingCodes)),
                    2, 0, SubscriberIsPatient()),
       Seg("PAT", "Patient Information", kS, 1, "5S=D8 6S 7S=01 8S 9S=Y"), SubscriberName(),
       MakeLoop("2010BB", "Payer Name", kR, 1,
                {Name("Payer Name", kR, "PR", kPayerId), Address("Payer Address", kS),
                 City005010("Payer City, State, ZIP Code", kS),
                 Ref("Payer Secondary Identification", kS, 3, "2U,EI,FY,NF"),
                 Ref("Billing Provider Secondary Identification", kS, 2, "G2,LU")}),
       RequiredWhen(ClaimInformation(kS), SubscriberIsPatient()), Patient()});
}

Loop BillingProvider() {
  return MakeLoop(
      "2000A", "Billing Provider Hierarchical Level", kR, kMany,
      {Seg("HL", "Billing Provider Hierarchical Level", kR, 1, "1R !3R=20 4R=1"),
       Seg("PRV", "Billing Provider Specialty Information", kS, 1, "1R=BI 2R=PXC 3R"),
       Seg("CUR", "Foreign Currency Information", kS, 1, "1R=85 2R"),
       MakeLoop("2010AA", "Billing Provider Name", kR, 1,
                {Name("Billing Provider Name", kR, "85", "2R=1,2 3R 4S 5S 7S 8R=XX 9R"),
                 Address("Billing Provider Address", kR),
                 City005010("Billing Provider City, State, ZIP Code", kR),
                 Ref("Billing Provider Tax Identification", kR, 1, "EI,SY"),
                 Ref("Billing Provider UPIN/License Information", kS, 2, "0B,1G"),
                 Contact005010("Billing Provider Contact Information", kS, 2)}),
       Location("2010AB", "Pay-to", "87", "2R=1,2", "Pay-to Address Name"),
       MakeLoop("2010AC", "Pay-To Plan Name", kS, 1,
                {Name("Pay-To Plan Name", kR, "PE", kPayerId), Address("Pay-to Plan Address", kR),
                 City005010("Pay-To Plan City, State, ZIP Code", kR),
                 Ref("Pay-to Plan Secondary Identification", kS, 1, "2U,FY,NF"),
                 Ref("Pay-To Plan Tax Identification Number", kR, 1, "EI")}),
       Subscriber()});
}

Loop TransactionSet() {
  return MakeLoop("ST", "Transaction Set", kR, kMany,
                  {Seg("ST", "Transaction Set Header", kR, 1, "1R=837 2R 3R=005010X222A1"),
                   Seg("BHT", "Beginning of Hierarchical Transaction", kR, 1,
                       "1R=0019 2R=00,18 3R 4R 5R 6R=31,CH,RP"),
                   MakeLoop("1000A", "Submitter Name", kR, 1,
                            {Name("Submitter Name", kR, "41", "2R=1,2 3R 4S 5S 8R=46 9R"),
                             Contact005010("Submitter EDI Contact Information", kR, 2)}),
                   MakeLoop("1000B", "Receiver Name", kR, 1,
                            {Name("Receiver Name", kR, "40", "2R=2 3R 8R=46 9R")}),
                   BillingProvider(), Seg("SE", "Transaction Set Trailer", kR, 1, "1R 2R")});
}

Guide Build() {
  const std::string version = "005010X222A1";
  Loop interchange = Interchange("11R 12R=00501", version, TransactionSet());
  return Guide{version, "837", std::move(interchange), Dictionary005010(),
               "2300",  1,     "837 Professional"};
}

}  // namespace

const Guide& Guide005010X222A1() {
  static const Guide kGuide = Build();
  return kGuide;
}

}  // namespace halcyra::x12utils::guide
