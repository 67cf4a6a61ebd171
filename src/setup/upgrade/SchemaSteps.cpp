#include "setup/upgrade/SchemaSteps.h"

#include <regex>

#include "setup/upgrade/RecurringViews.h"
#include "setup/upgrade/TableRebuild.h"

namespace halcyra::setup::upgrade {
namespace {

using platform::database::Connection;

// Type names are written in capitals, as the current schema declares them, so an
// upgraded database reads exactly like a new one.
std::function<void(Connection&)> Statements(std::vector<std::string> statements) {
  return [statements = std::move(statements)](Connection& connection) {
    for (const auto& sql : statements) RunUpgradeStatement(connection, sql);
  };
}

constexpr const char* kFacilityTypeUpdate =
    "UPDATE OutsideFacilities SET OutsideFacilityType = 0 WHERE OutsideFacilityType IS NULL";

long long CountOf(Connection& connection, const std::string& sql) {
  auto rows = connection.OpenRecordset(sql);
  return std::stoll(rows.Field(0));
}

void AddPlaceOfServiceCodes(Connection& connection) {
  const auto insert = [&connection](const char* code, const char* description) {
    connection.Execute(
        "INSERT INTO Codes_Facilities (Code, Description, Priority) VALUES (?, ?, 0)",
        {code, description});
  };
  if (CountOf(connection, "SELECT COUNT(*) FROM Codes_Facilities WHERE Code = '49'") == 0)
    insert("49", "Independent Clinic");
  if (CountOf(connection, "SELECT COUNT(*) FROM Codes_Facilities WHERE Code = '01'") != 0) return;
  static const char* const kCodes[][2] = {
      {"01", "Pharmacy"},
      {"03", "School"},
      {"04", "Homeless Shelter"},
      {"05", "Indian Health Service Free-standing Facility"},
      {"06", "Indian Health Service Provider-based Facility"},
      {"07", "Tribal 638 Free-standing Facility"},
      {"08", "Tribal 638 Provider-based Facility"},
      {"09", "Prison-Correctional Facility"},
      {"15", "Mobile Unit"},
      {"57", "Non-residential Substance Abuse Treatment Facility"},
  };
  for (const auto& row : kCodes) insert(row[0], row[1]);
}

std::vector<SchemaStep> MakeSteps() {
  std::vector<SchemaStep> steps;
  steps.push_back({1, "SELECT TOP 1 GroupName FROM MemberNoXPayers",
                   Statements({"ALTER TABLE MemberNoXPayers ADD COLUMN GroupName VARCHAR(60)"})});
  steps.push_back({2, "SELECT TOP 1 Phone FROM MasterProviders",
                   Statements({"ALTER TABLE MasterProviders ADD COLUMN Phone VARCHAR(20) NULL"})});
  steps.push_back({3, "",
                   Statements({"ALTER TABLE ProcedureRates ALTER COLUMN PriceLocal DECIMAL(18, 8)",
                               "ALTER TABLE ProcedureRates ALTER COLUMN PriceQvl DECIMAL(18, 8)",
                               "ALTER TABLE ClaimsDetails ALTER COLUMN Rate DECIMAL(18, 8)"})});
  steps.push_back(
      {4, "SELECT TOP 1 InsuranceTypeCode FROM MemberNoXPayers",
       Statements({"ALTER TABLE MemberNoXPayers ADD COLUMN InsuranceTypeCode VARCHAR(2) NULL"})});
  // The step's transaction makes the updates run only when every column was added.
  steps.push_back(
      {5, "SELECT TOP 1 PriPayerIDResp FROM Claims",
       Statements({"ALTER TABLE Claims ADD COLUMN PriPayerIDResp INT NOT NULL DEFAULT 1",
                   "ALTER TABLE Claims ADD COLUMN SecPayerIDResp INT NOT NULL DEFAULT 2",
                   "ALTER TABLE Claims ADD COLUMN TerPayerIDResp INT NOT NULL DEFAULT 3",
                   "UPDATE Claims SET PriPayerIDResp = 1 WHERE PriPayerIDResp IS NULL",
                   "UPDATE Claims SET SecPayerIDResp = 2 WHERE SecPayerIDResp IS NULL",
                   "UPDATE Claims SET TerPayerIDResp = 3 WHERE TerPayerIDResp IS NULL"})});
  steps.push_back(
      {6, "SELECT TOP 1 FilingIndicatorSec FROM Claims",
       Statements({"ALTER TABLE Claims ADD COLUMN FilingIndicatorSec VARCHAR(2) NULL",
                   "ALTER TABLE Claims ADD COLUMN FilingIndicatorTer VARCHAR(2) NULL"})});
  steps.push_back({7, "SELECT TOP 1 COBOTAFAmt FROM ClaimsDetails",
                   Statements({"ALTER TABLE ClaimsDetails ADD COLUMN COBOTAFAmt MONEY NULL",
                               "ALTER TABLE ClaimsDetails ADD COLUMN COBAlwdAmt MONEY NULL",
                               "ALTER TABLE ClaimsDetails ADD COLUMN COBPaidAmt MONEY NULL",
                               "ALTER TABLE ClaimsDetails ADD COLUMN COBPaidDate DATETIME NULL"})});
  // SQLite adds no key to an existing table: each new table is created with its key.
  steps.push_back(
      {8, "SELECT TOP 1 * FROM ClaimsDetailsCAS",
       Statements({"CREATE TABLE ClaimsDetailsCAS(ClaimID INT NOT NULL, LineID INT NOT NULL, "
                   "GroupCode VARCHAR(2) NOT NULL, CodeValue VARCHAR(5) NOT NULL, Amount MONEY "
                   "NOT NULL, CONSTRAINT PK_ClaimsDetailsCAS PRIMARY KEY (ClaimID, LineID, "
                   "GroupCode, CodeValue))"})});
  steps.push_back(
      {9, "SELECT TOP 1 * FROM RecurringClaims",
       Statements({"CREATE TABLE RecurringClaims(ClaimID INT NOT NULL, BeginDate DATETIME, "
                   "NextDate DATETIME, NextClaim INT, TotalClaims INT, BuyEquipment INT, "
                   "RentOrPurchase INT, EquipCondition INT, InsulineDep INT, CreationDate "
                   "DATETIME, Active BIT, CONSTRAINT PK_RecurringClaims PRIMARY KEY (ClaimID))"})});
  steps.push_back(
      {10, "SELECT TOP 1 * FROM RecurringClaimsChilds",
       Statements({"CREATE TABLE RecurringClaimsChilds(ParentClaimID INT NOT NULL, ChildClaimID "
                   "INT NOT NULL, ClaimOrderNum INT NOT NULL, CreationDate DATETIME, CONSTRAINT "
                   "PK_RecurringClaimsChilds PRIMARY KEY (ParentClaimID, ChildClaimID, "
                   "ClaimOrderNum))"})});
  steps.push_back({11, "", RecreateRecurringViews});
  // The default gives new lines the value that the update gives existing ones.
  steps.push_back(
      {12, "SELECT TOP 1 DMERCEquipSide FROM ClaimsDetails",
       Statements({"ALTER TABLE ClaimsDetails ADD COLUMN DMERCEquipSide INT NULL DEFAULT 0",
                   "UPDATE ClaimsDetails SET DMERCEquipSide = 0 WHERE DMERCEquipSide IS NULL"})});
  steps.push_back({13, "SELECT TOP 1 NPINumber FROM MasterProviders",
                   Statements({"ALTER TABLE MasterProviders ADD COLUMN NPINumber VARCHAR(15) NULL",
                               "ALTER TABLE MasterProviders ADD COLUMN UseNPI BIT NULL"})});
  steps.push_back(
      {14, "SELECT TOP 1 PrimaryID FROM OutsideFacilities",
       Statements(
           {"ALTER TABLE OutsideFacilities ADD COLUMN PrimaryID VARCHAR(80) NULL",
            "ALTER TABLE OutsideFacilities ADD COLUMN SecondaryID VARCHAR(30) NULL",
            "ALTER TABLE OutsideFacilities ADD COLUMN SecondaryIDQual VARCHAR(2) NULL",
            "ALTER TABLE OutsideFacilities ADD COLUMN OutsideFacilityType INT NULL DEFAULT 0",
            kFacilityTypeUpdate})});
  steps.push_back({15, "SELECT TOP 1 OtherFacilityID FROM Claims",
                   Statements({"ALTER TABLE Claims ADD COLUMN OtherFacilityID INT NULL"})});
  steps.push_back(
      {16, "SELECT TOP 1 PayMethod FROM Claims",
       Statements({"ALTER TABLE Claims ADD COLUMN PayMethod VARCHAR(1) NULL DEFAULT '0'",
                   "ALTER TABLE Claims ADD COLUMN PaymentInfo VARCHAR(100) NULL",
                   "UPDATE Claims SET PayMethod = '0' WHERE PayMethod IS NULL"})});
  steps.push_back({17, "",
                   Statements({"UPDATE Codes_Facilities SET Priority = -2 WHERE Code = '11'",
                               "UPDATE Codes_Facilities SET Priority = -1 WHERE Code = '12'",
                               "UPDATE Codes_Facilities SET Priority = 0 WHERE Code = '13'",
                               "UPDATE Codes_Facilities SET Priority = 1 WHERE Code = '14'",
                               "UPDATE Codes_Facilities SET Priority = 2 WHERE Code = '20'",
                               "UPDATE Codes_Facilities SET Priority = 3 WHERE Code = '21'",
                               "UPDATE Codes_Facilities SET Priority = 4 WHERE Code = '22'"})});
  steps.push_back(
      {18, "",
       Statements({"ALTER TABLE EligBenefitsTemp ALTER COLUMN InfoValue VARCHAR(255) NULL"})});
  // IDENTITY (1, 1) is SQLite's INTEGER PRIMARY KEY AUTOINCREMENT.
  steps.push_back(
      {19, "SELECT TOP 1 PaymentID FROM CreditCardPayments",
       Statements(
           {"CREATE TABLE CreditCardPayments (PaymentID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "TransType VARCHAR(1), TransDate DATETIME, ClaimID INT, UserName VARCHAR(20), "
            "CardHolder VARCHAR(30), CardNum VARCHAR(4), CardExp VARCHAR(4), Amount MONEY, "
            "Reference VARCHAR(30), PatientName VARCHAR(30), ClaimAmt MONEY, ClaimDate "
            "VARCHAR(10), Comments VARCHAR(255), RespCode VARCHAR(20), RespAuthNum VARCHAR(20), "
            "RespRefNum VARCHAR(20), RespCardType VARCHAR(20), RespBatchNum VARCHAR(20), "
            "RespTransSeqNum VARCHAR(20), RespIntrnSeqNum VARCHAR(20), RespTroutID VARCHAR(20), "
            "RespMsg VARCHAR(255), RespDate DATETIME, Status VARCHAR(1))"})});
  steps.push_back(
      {20, "SELECT TOP 1 PrimaryIDQual FROM OutsideFacilities",
       Statements({"ALTER TABLE OutsideFacilities ADD COLUMN PrimaryIDQual VARCHAR(2) NULL",
                   "UPDATE OutsideFacilities SET PrimaryIDQual = '24' WHERE PrimaryIDQual IS NULL "
                   "AND Len(PrimaryID) <> 10",
                   "UPDATE OutsideFacilities SET PrimaryIDQual = 'XX' WHERE PrimaryIDQual IS NULL "
                   "AND Len(PrimaryID) = 10"})});
  steps.push_back(
      {21, "SELECT TOP 1 SecondaryPayerOtherID FROM Claims",
       Statements({"ALTER TABLE Claims ADD COLUMN SecondaryPayerOtherID VARCHAR(30) NULL",
                   "ALTER TABLE Claims ADD COLUMN SecondaryPayerOtherIDQual VARCHAR(2) NULL",
                   "ALTER TABLE Claims ADD COLUMN TerciaryPayerOtherID VARCHAR(30) NULL",
                   "ALTER TABLE Claims ADD COLUMN TerciaryPayerOtherIDQual VARCHAR(2) NULL"})});
  steps.push_back({22, "", AddPlaceOfServiceCodes});
  steps.push_back({23, "SELECT TOP 1 ReferralNumber FROM Claims",
                   Statements({"ALTER TABLE Claims ADD COLUMN ReferralNumber VARCHAR(25) NULL"})});
  steps.push_back(
      {24, "SELECT TOP 1 MammographyCert FROM MasterProviders",
       Statements({"ALTER TABLE MasterProviders ADD COLUMN MammographyCert VARCHAR(30) NULL"})});
  steps.push_back({25, "SELECT TOP 1 DiagnosisCodeID2 FROM ClaimsDetails",
                   Statements({"ALTER TABLE ClaimsDetails ADD COLUMN DiagnosisCodeID2 INT NULL",
                               "ALTER TABLE ClaimsDetails ADD COLUMN DiagnosisCodeID3 INT NULL",
                               "ALTER TABLE ClaimsDetails ADD COLUMN DiagnosisCodeID4 INT NULL"})});
  steps.push_back(
      {26, "SELECT TOP 1 CMNTestResult2 FROM ClaimsDetails",
       Statements({"ALTER TABLE ClaimsDetails ADD COLUMN CMNTestResult2 VARCHAR(12) NULL",
                   "ALTER TABLE ClaimsDetails ADD COLUMN CMNTestCode2 VARCHAR(3) NULL",
                   "ALTER TABLE ClaimsDetails ALTER COLUMN CMNTestResult VARCHAR(12) NULL"})});
  steps.push_back({27, "SELECT TOP 1 [Code] FROM Codes_ICD10",
                   Statements({"CREATE TABLE Codes_ICD10 ([Code] VARCHAR(7) COLLATE NOCASE, "
                               "[Description] VARCHAR(255) COLLATE NOCASE)"})});
  return steps;
}

}  // namespace

const std::vector<SchemaStep>& SchemaSteps() {
  static const std::vector<SchemaStep> kSteps = MakeSteps();
  return kSteps;
}

void RunUpgradeStatement(Connection& connection, const std::string& sql) {
  static const std::regex kAlterColumn(
      R"(^\s*ALTER\s+TABLE\s+(\w+)\s+ALTER\s+COLUMN\s+(\w+)\s+(.*?)(\s+NULL)?\s*$)",
      std::regex::icase);
  std::smatch match;
  if (std::regex_match(sql, match, kAlterColumn)) {
    AlterColumnType(connection, match[1].str(), match[2].str(), match[3].str());
    return;
  }
  connection.Execute(sql);
}

}  // namespace halcyra::setup::upgrade
