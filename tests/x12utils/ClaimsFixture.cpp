#include "ClaimsFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "ProcessAppInfo.h"
#include "mCreateFileFunctions.h"
#include "mX12Utils.h"

using namespace halcyra;

namespace {

// The tables and columns of the claims database that the builder reads.
constexpr const char* kSchema = R"SQL(
CREATE TABLE ClaimBatches (BatchID INTEGER PRIMARY KEY, BatchNumber VARCHAR(50),
  Status VARCHAR(1), StatusDate DATETIME, InterchangeControlNumber VARCHAR(9),
  FileReportXML LONGTEXT, CreationDate DATETIME);
CREATE TABLE Claims (ClaimID INTEGER PRIMARY KEY, Status VARCHAR(1), StatusDate DATETIME,
  BatchID INTEGER NOT NULL DEFAULT 0, BatchNumber VARCHAR(50), ClaimNumber VARCHAR(38),
  InterchangeControlNumber VARCHAR(9), InsuredID INTEGER, PatientID INTEGER,
  SecondaryInsuredID INTEGER, PayerID INTEGER, RendProvPayerInfo INTEGER DEFAULT 0,
  SecondaryPayerID INTEGER DEFAULT 0, BillingProviderID INTEGER DEFAULT 0,
  RenderingProviderID INTEGER DEFAULT 0, ReferringProviderID INTEGER DEFAULT 0,
  OtherFacilityID INT, Username VARCHAR(50), CreationDate DATETIME,
  InsuredPatientRelation VARCHAR(2), PriPayerIDResp INT NOT NULL DEFAULT 1,
  SecPayerIDResp INT NOT NULL DEFAULT 2, TerPayerIDResp INT NOT NULL DEFAULT 3,
  FilingIndicator VARCHAR(2), FilingIndicatorSec VARCHAR(2), FilingIndicatorTer VARCHAR(2),
  ClaimTotal MONEY, AmountPaid MONEY, Facility VARCHAR(2),
  CondRelAutoAccident BIT DEFAULT 0, CondRelEmployment BIT DEFAULT 0,
  CondRelOtherAccident BIT DEFAULT 0, CondRelAnotherParty BIT DEFAULT 0,
  CondRelAutoAccidentState VARCHAR(2), DateOfCurrent DATETIME, CurrentProblem INTEGER DEFAULT 1,
  SimiliarIllnessDate DATETIME, UnableToWorkStartDate DATETIME, UnableToWorkEndDate DATETIME,
  HospitalizationStartDate DATETIME, HospitalizationEndDate DATETIME,
  PriorAuthNumber VARCHAR(30), MedicaidResubmitCode VARCHAR(30), ReferralNumber VARCHAR(25),
  DiagCode1 VARCHAR(10), DiagCode2 VARCHAR(10), DiagCode3 VARCHAR(10), DiagCode4 VARCHAR(10),
  DiagCode5 VARCHAR(10), DiagCode6 VARCHAR(10), DiagCode7 VARCHAR(10), DiagCode8 VARCHAR(10),
  OtherFacilityType VARCHAR(3), OtherFacilityName VARCHAR(60), OtherFacilityAddress VARCHAR(55),
  OtherFacilityCity VARCHAR(30), OtherFacilityState VARCHAR(2), OtherFacilityZipCode VARCHAR(15),
  Remarks VARCHAR(80), AmbPatientWeight VARCHAR(10), AmbTranspCode VARCHAR(1),
  AmbTranspReason VARCHAR(1), AmbTranspDistance VARCHAR(15), AmbReasonDesc VARCHAR(80),
  AmbHospAdmDate DATETIME, AmbPatientCod VARCHAR(2), SpinalConditionCode VARCHAR(2),
  SpinalCondDesc VARCHAR(80), SpinalXRays VARCHAR(1), SpinalAcuteDate DATETIME,
  SpinalInitTreatDate DATETIME, SpinalLastXRayDate DATETIME, SpinalLastSeenDate DATETIME,
  HomeBoundInd BIT DEFAULT 0, SecondaryPayerOtherID VARCHAR(30),
  SecondaryPayerOtherIDQual VARCHAR(2), TerciaryPayerOtherID VARCHAR(30),
  TerciaryPayerOtherIDQual VARCHAR(2), PayMethod VARCHAR(1) DEFAULT '0',
  PaymentInfo VARCHAR(100));
CREATE TABLE ClaimsDetails (ClaimID INTEGER NOT NULL, LineID INTEGER NOT NULL,
  ProcedureCode VARCHAR(10), ProcedureModifier1 VARCHAR(2), ProcedureModifier2 VARCHAR(2),
  ProcedureModifier3 VARCHAR(2), ProcedureModifier4 VARCHAR(2), Charges MONEY,
  Measure VARCHAR(2), DaysOrUnits REAL, PlaceOfService VARCHAR(2), DiagnosisCodeID INTEGER,
  DiagnosisCodeID2 INT, DiagnosisCodeID3 INT, DiagnosisCodeID4 INT, Emergency BIT DEFAULT 0,
  FamilyPlan BIT DEFAULT 0, ServiceDateFrom DATETIME, ServiceDateTo DATETIME,
  OutsideFacilityID INTEGER DEFAULT 0, OrderingProviderID INTEGER DEFAULT 0,
  ItemNotes VARCHAR(80), Rate DECIMAL(18, 8), ServiceType VARCHAR(10), CMNType VARCHAR(2),
  CMNDaysMN VARCHAR(5), CMNRentAmt MONEY, CMNPurchAmt MONEY, CMNRentFrq VARCHAR(1),
  CMNMonthsDME VARCHAR(5), CMNBeginDate DATETIME, CMNRevisionDate DATETIME,
  CMNRecertDate DATETIME, CMNTestCode VARCHAR(3), CMNTestResult VARCHAR(12),
  CMNTestCode2 VARCHAR(3), CMNTestResult2 VARCHAR(12), DMERCInfoID INTEGER DEFAULT 0,
  DMERCCategory VARCHAR(2), DMERCBloodTest VARCHAR(2), DMERCBloodTestDate DATETIME,
  DMERCBloodTestQty VARCHAR(10), DMERCOxyTestResult VARCHAR(1), DMERCOxyTestCond VARCHAR(2),
  DMERCEquipSide INT DEFAULT 0, COBOTAFAmt MONEY, COBAlwdAmt MONEY, COBPaidAmt MONEY,
  COBPaidDate DATETIME);
CREATE TABLE ClaimsDetailsCAS (ClaimID INT NOT NULL, LineID INT NOT NULL,
  GroupCode VARCHAR(2) NOT NULL, CodeValue VARCHAR(5) NOT NULL, Amount MONEY NOT NULL,
  PRIMARY KEY (ClaimID, LineID, GroupCode, CodeValue));
CREATE TABLE Members (MemberID INTEGER PRIMARY KEY, EntityType VARCHAR(1),
  LastName VARCHAR(60), FirstName VARCHAR(35), MiddleName VARCHAR(25),
  AddressLine1 VARCHAR(55), AddressLine2 VARCHAR(55), City VARCHAR(30), State VARCHAR(2),
  ZipCode VARCHAR(15), BirthDate DATETIME, Sex VARCHAR(1), SSN VARCHAR(11),
  Weight VARCHAR(10), PregnancyInd VARCHAR(1), InfoReleaseCode VARCHAR(1), RelCond VARCHAR(2));
CREATE TABLE MemberNoXPayers (MemberID INTEGER NOT NULL, PayerID INTEGER NOT NULL,
  MemberNo VARCHAR(30), GroupNo VARCHAR(30), GroupName VARCHAR(60),
  InsuranceTypeCode VARCHAR(2));
CREATE TABLE PayerInfo (PayerInfoID INTEGER PRIMARY KEY, PayerID INTEGER NOT NULL DEFAULT 0,
  ProviderID INTEGER NOT NULL DEFAULT 0, Identifier VARCHAR(30), Qualifier VARCHAR(3),
  PlanID VARCHAR(60));
CREATE TABLE MasterProviders (ProviderID INTEGER PRIMARY KEY, EntityTypeID VARCHAR(1),
  Name VARCHAR(60), LastName VARCHAR(60), FirstName VARCHAR(35), MiddleName VARCHAR(25),
  NamePrefix VARCHAR(10), NameSuffix VARCHAR(10), TaxonomyCode VARCHAR(30),
  AddressLine1 VARCHAR(55), AddressLine2 VARCHAR(55), City VARCHAR(30), State VARCHAR(2),
  ZipCode VARCHAR(15), Country VARCHAR(3), Phone VARCHAR(20), Identifier VARCHAR(30),
  IdentifierType VARCHAR(3), EtinType VARCHAR(2), ETIN VARCHAR(30), UseNPI BIT,
  NPINumber VARCHAR(15), CLIANumber VARCHAR(30), MammographyCert VARCHAR(30),
  MedicareAssignment VARCHAR(1), IsBilling BIT DEFAULT 0, IsRendering BIT DEFAULT 0,
  IsReferring BIT DEFAULT 0, Active BIT DEFAULT 1);
CREATE TABLE Entities (EntityID INTEGER PRIMARY KEY, EntityTypeID VARCHAR(1),
  IdentifierCode VARCHAR(1), Identifier VARCHAR(30), IdentifierType VARCHAR(2),
  ApplicationID VARCHAR(15), SSN VARCHAR(11), ETIN VARCHAR(30), StrName VARCHAR(60),
  LastName VARCHAR(60), FirstName VARCHAR(35), MiddleName VARCHAR(25), NamePrefix VARCHAR(10),
  NameSuffix VARCHAR(10), AccountName VARCHAR(60), ProviderTypeID INTEGER,
  TaxonomyCode VARCHAR(30), AddressLine1 VARCHAR(55), AddressLine2 VARCHAR(55),
  City VARCHAR(30), State VARCHAR(2), Zip VARCHAR(15), Country VARCHAR(3));
CREATE TABLE Users (UserID INTEGER PRIMARY KEY, EntityID INTEGER, Username VARCHAR(50),
  [Password] VARCHAR(50), [Name] VARCHAR(60), Phone VARCHAR(20), [Email] VARCHAR(80));
CREATE TABLE OutsideFacilities (OutsideFacilityID INTEGER PRIMARY KEY, FacilityType VARCHAR(3),
  FacilityName VARCHAR(60), Address VARCHAR(55), City VARCHAR(30), State VARCHAR(2),
  ZipCode VARCHAR(15), PrimaryID VARCHAR(80), PrimaryIDQual VARCHAR(2), SecondaryID VARCHAR(30),
  SecondaryIDQual VARCHAR(2), OutsideFacilityType INT DEFAULT 0, CLIANumber VARCHAR(30),
  PurchServProvNumber VARCHAR(30));
CREATE TABLE DMERCForms (FormID INTEGER PRIMARY KEY, [Code] VARCHAR(10), [Name] VARCHAR(80),
  [Active] BIT DEFAULT 1);
CREATE TABLE DMERCFormsFields (FormID INTEGER NOT NULL, FieldID INTEGER NOT NULL,
  [Label] VARCHAR(255), [Code] VARCHAR(10), [Type] INTEGER, PRIMARY KEY (FormID, FieldID));
CREATE TABLE DMERCFormsValues (FormID INTEGER NOT NULL, FieldID INTEGER NOT NULL,
  DMERCInfoID INTEGER NOT NULL, FieldValue VARCHAR(255),
  PRIMARY KEY (DMERCInfoID, FormID, FieldID));
)SQL";

// Practice, clearinghouse, payers, providers, enrolments, the user and members.
constexpr const char* kReferenceRows = R"SQL(
INSERT INTO Entities (EntityID, EntityTypeID, IdentifierCode, IdentifierType, ETIN, LastName)
  VALUES (1, '2', 'P', 'ZZ', '12345', 'Harbor Family Practice'),
         (2, '2', 'C', 'ZZ', '870123456', 'Halcyra Clearinghouse'),
         (10, '2', NULL, 'PI', '60054', 'Acme Health & Life'),
         (11, '2', NULL, 'PI', '77001', 'Blue River Mutual');
INSERT INTO MasterProviders (ProviderID, EntityTypeID, LastName, FirstName, MiddleName,
  NameSuffix, TaxonomyCode, AddressLine1, AddressLine2, City, State, ZipCode, Phone, EtinType,
  ETIN, UseNPI, NPINumber, CLIANumber, MammographyCert, MedicareAssignment)
  VALUES (100, '1', 'Doe', 'Jane', 'Q', 'MD', '207Q00000X', '12 Harbor Way', 'Suite 4',
          'Portland', 'ME', '04101', '(207) 555-0100', '24', '111223333', 1, '1234567893',
          '05D0000001', NULL, 'A'),
         (101, '2', 'City Clinic', NULL, NULL, NULL, '261QP2300X', '40 Main St', NULL,
          'Bangor', 'ME', '04401', NULL, '24', '222334444', 0, NULL, NULL, 'MC-77', 'A'),
         (102, '1', 'Roe', 'Sam', NULL, NULL, '208D00000X', '40 Main St', NULL, 'Bangor',
          'ME', '04401', NULL, '34', '123456789', 1, '1987654325', NULL, NULL, 'A'),
         (103, '1', 'O''Neil', 'Pat', NULL, NULL, '207R00000X', '9 Elm St', NULL, 'Bangor',
          'ME', '04401', '207-555-0199', '24', '333445555', 0, NULL, NULL, NULL, 'A');
INSERT INTO PayerInfo (PayerInfoID, PayerID, ProviderID, Identifier, Qualifier)
  VALUES (1000, 10, 100, 'B12345', '1C'), (1001, 10, 101, 'G5550', 'G2'),
         (1002, 10, 102, 'R7770', '1C'), (1003, 11, 100, 'BR100', '1C');
INSERT INTO Users (UserID, EntityID, Username, [Name], Phone, [Email])
  VALUES (1, 1, 'jsmith', 'John Smith', '(555) 555-0134', 'jsmith@harbor.example');
INSERT INTO Members (MemberID, EntityType, LastName, FirstName, MiddleName, AddressLine1,
  AddressLine2, City, State, ZipCode, BirthDate, Sex, SSN, Weight, PregnancyInd,
  InfoReleaseCode, RelCond)
  VALUES (500, '1', 'Brown', 'Alice', 'M', '5 Ocean Ave', NULL, 'Portland', 'ME', '04102',
          '1970-03-04 00:00:00', 'F', '123-45-6789', NULL, NULL, 'Y', '18'),
         (501, '1', 'Green', 'Robert', NULL, '77 Pine Rd', 'Apt 2', 'Bangor', 'ME', '04401',
          '1965-11-30 00:00:00', 'M', '987-65-4321', NULL, NULL, 'Y', '18'),
         (502, '1', 'Green', 'Lily', NULL, '77 Pine Rd', 'Apt 2', 'Bangor', 'ME', '04401',
          '2012-06-15 00:00:00', 'F', NULL, NULL, NULL, 'Y', '19');
INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, GroupNo, GroupName, InsuranceTypeCode)
  VALUES (500, 10, 'ACM500', 'GRP-9', 'Harbor Employers', '12'),
         (501, 10, 'ACM501', 'GRP-7', 'Pine Mills', '12'),
         (502, 10, 'ACM502', 'GRP-7', 'Pine Mills', '12'),
         (501, 11, 'BRM501', 'B-1', 'River Group', '47');
INSERT INTO ClaimBatches (BatchID, BatchNumber, Status) VALUES (1, 'B-1', 'S'), (2, 'B-2', 'S');
)SQL";

}  // namespace

ClaimsFixture::ClaimsFixture() : path_(folder_.File("claims.mdb")) {
  db::Connection::CreateDatabaseFile(path_);
  db_.Open("Data Source=" + path_);
  db_.ExecuteScript(kSchema);
  db_.ExecuteScript(kReferenceRows);
  mX12Utils::LoadFieldCatalogue();
}

void ClaimsFixture::Insert(const std::string& table, const Row& row) {
  std::string columns;
  std::string marks;
  std::vector<db::Value> values;
  for (const auto& [column, value] : row) {
    columns += (columns.empty() ? "" : ", ") + column;
    marks += marks.empty() ? "?" : ", ?";
    values.push_back(value);
  }
  db_.Execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", values);
}

void ClaimsFixture::Sql(const std::string& statement) {
  db_.Execute(statement);
}

void ClaimsFixture::InsertClaim(long claimID, const Row& changes) {
  Row row{{"ClaimID", claimID},
          {"Status", "S"},
          {"BatchID", 1},
          {"ClaimNumber", "PCN" + std::to_string(claimID)},
          {"InsuredID", 500},
          {"PatientID", 500},
          {"PayerID", 1000},
          {"RendProvPayerInfo", 1000},
          {"BillingProviderID", 100},
          {"RenderingProviderID", 100},
          {"ReferringProviderID", 0},
          {"OtherFacilityID", 0},
          {"SecondaryPayerID", 0},
          {"Username", "jsmith"},
          {"InsuredPatientRelation", "18"},
          {"FilingIndicator", "CI"},
          {"ClaimTotal", 150.0},
          {"AmountPaid", 0},
          {"Facility", "11"},
          {"CurrentProblem", 1},
          {"DiagCode1", "4019"}};
  for (const auto& [column, value] : changes) row[column] = value;
  Insert("Claims", row);
}

m837Data::InterchangeProfile ClaimsFixture::Profile() {
  m837Data::InterchangeProfile profile;
  profile.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_;
  profile.SenderQualifier = "ZZ";
  profile.SenderIdentifier = kSenderIdentifier;
  profile.ReceiverQualifier = "ZZ";
  profile.ReceiverIdentifier = kReceiverIdentifier;
  profile.ApplicationSenderCode = "HARBORAPP";
  profile.TakeControlNumber = [this] {
    ++control_numbers_taken_;
    return std::string(kControlNumber);
  };
  profile.Now = [] { return db::DateTime{2026, 12, 16, 9, 5, 42}; };
  return profile;
}

std::string ClaimsFixture::Build(long batchID) {
  AppInfo().AppName = "Medora";
  AppInfo().AppVersion = "7.2";
  mCreateFileFunctions::CreateX12Document("harbor01");
  control_number_used_.clear();
  const auto& document = m837Data::BuildInterchange(Profile(), batchID, control_number_used_);
  return document.Xml();
}

pugi::xml_document ClaimsFixture::BuildDocument(long batchID) {
  pugi::xml_document document;
  document.load_string(Build(batchID).c_str());
  return document;
}

std::string SegmentText(pugi::xml_node segment) {
  std::string text = segment.name();
  bool first = true;
  for (pugi::xml_attribute attribute : segment.attributes()) {
    if (first) {  // <ID>00 carries the segment ID itself
      first = false;
      continue;
    }
    const std::string name = attribute.name();
    // Components of a composite element are joined by ":".
    const bool component =
        name.size() > 5 && name[name.size() - 3] == '_' && name.substr(name.size() - 2) != "01";
    text += component ? ":" : "*";
    text += attribute.value();
  }
  return text;
}

std::string SegmentLines(const pugi::xml_document& document) {
  std::string lines;
  std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node parent) {
    for (pugi::xml_node child : parent.children()) {
      if (child.type() != pugi::node_element) continue;
      lines += SegmentText(child) + "\n";
      walk(child);
    }
  };
  walk(document.document_element());
  return lines;
}

namespace {
bool HasLineStarting(const std::string& lines, const std::string& start) {
  std::size_t at = 0;
  while (at < lines.size()) {
    const std::size_t end = lines.find('\n', at);
    if (lines.compare(at, start.size(), start) == 0) return true;
    at = end == std::string::npos ? lines.size() : end + 1;
  }
  return false;
}
}  // namespace

void CheckSegmentCase(const SegmentCase& c) {
  SCOPED_TRACE(c.name);
  ClaimsFixture fixture;
  if (*c.setup) fixture.Db().ExecuteScript(c.setup);
  fixture.InsertClaim(1, c.claim);
  const std::string lines = SegmentLines(fixture.BuildDocument());
  for (const auto& line : c.present)
    EXPECT_TRUE(HasLineStarting(lines, line)) << "missing " << line << "\n" << lines;
  for (const auto& line : c.absent)
    EXPECT_FALSE(HasLineStarting(lines, line)) << "unexpected " << line << "\n" << lines;
}
