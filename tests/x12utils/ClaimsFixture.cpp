#include "ClaimsFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "demodata/ClaimsSchema.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::x12utils;

namespace {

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
  CreateClaimsDatabase(path_);
  db_.Open(ConnectionStringFor(path_));
  db_.ExecuteScript(kReferenceRows);
  mX12Utils::LoadFieldCatalogue();
}

void ClaimsFixture::Insert(const std::string& table, const Row& row) {
  std::string columns;
  std::string marks;
  std::vector<database::Value> values;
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

void ClaimsFixture::InsertClaim(long claim_id, const Row& changes) {
  Row row{{"ClaimID", claim_id},
          {"Status", "S"},
          {"BatchID", 1},
          {"ClaimNumber", "PCN" + std::to_string(claim_id)},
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
  profile.Now = [] { return database::DateTime{2026, 12, 16, 9, 5, 42}; };
  profile.Version = version_;
  return profile;
}

std::string ClaimsFixture::Build(long batch_id) {
  SetProcessAppName("Medora");
  SetProcessAppVersion("7.2");
  context_ = std::make_unique<m837Data::InterchangeContext>();
  mCreateFileFunctions::CreateX12Document(context_->Document, "harbor01");
  control_number_used_.clear();
  const auto& document =
      m837Data::BuildInterchange(*context_, Profile(), batch_id, control_number_used_);
  return document.Xml();
}

pugi::xml_document ClaimsFixture::BuildDocument(long batch_id) {
  pugi::xml_document document;
  document.load_string(Build(batch_id).c_str());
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
  fixture.SetVersion(c.version);
  fixture.InsertClaim(1, c.claim);
  const std::string lines = SegmentLines(fixture.BuildDocument());
  for (const auto& line : c.present)
    EXPECT_TRUE(HasLineStarting(lines, line)) << "missing " << line << "\n" << lines;
  for (const auto& line : c.absent)
    EXPECT_FALSE(HasLineStarting(lines, line)) << "unexpected " << line << "\n" << lines;
}
