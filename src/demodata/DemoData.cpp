#include "demodata/DemoData.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "demodata/ClaimsSchema.h"
#include "demodata/RowWriter.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/JetDate.h"
#include "platform/database/Transaction.h"

namespace halcyra::demodata {
namespace {

// SplitMix64: the same numbers on every platform and library, unlike the
// standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Percent(int p) { return Below(100) < p; }
  template <class T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
  }

 private:
  std::uint64_t state_;
};

std::string Digits(Random& random, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random.Below(10));
  return out;
}

std::string Padded(int number, int width) {
  std::string text = std::to_string(number);
  return std::string(text.size() < static_cast<std::size_t>(width)
                         ? static_cast<std::size_t>(width) - text.size()
                         : 0,
                     '0') +
         text;
}

// Dates counted in days from a base day a hundred days before the day the data is
// made on: services, adjudications and batches all fall in the past year.
class Calendar {
 public:
  explicit Calendar(int today) {
    platform::database::DateTime day = platform::database::LocalNow();
    if (today > 0) {
      day.year = today / 10000;
      day.month = today / 100 % 100;
      day.day = today % 100;
    }
    base_ = platform::database::DayNumber(day) + 25569 - 100;
  }
  // The date as the database keeps it.
  std::string After(int days) const {
    return platform::database::StorageText(
        platform::database::FromSerial(static_cast<double>(base_ + days)));
  }

 private:
  long long base_ = 0;
};

std::string BirthDate(const Calendar& calendar, Random& random, int min_age, int max_age) {
  return calendar.After(-365 * (min_age + random.Below(max_age - min_age + 1)) - random.Below(365));
}

double Money(Random& random, int min_dollars, int max_dollars) {
  return min_dollars + random.Below(max_dollars - min_dollars + 1) +
         static_cast<double>(random.Below(4)) * 0.25;
}

// Names and streets as users type them: apostrophes, accents, "&" and the odd
// delimiter character, which the builder cleans.
const std::array<const char*, 12> kLastNames = {"O'Neil",  "Garcia",   "Nguyen",    "D'Angelo",
                                                "Johnson", "Okafor",   "Núñez",     "Kowalski",
                                                "Patel",   "Martínez", "Lindqvist", "Brown"};
const std::array<const char*, 12> kFirstNames = {"Mary", "James", "Aisha", "Liam", "Sofía", "Chen",
                                                 "Noah", "Grace", "Omar",  "Zoë",  "Raj",   "José"};
const std::array<const char*, 5> kMiddleNames = {"", "A", "Lee", "", "J"};
const std::array<const char*, 6> kStreets = {
    "12 Harbor Way", "400 Elm St & 2nd Ave",      "9 Birch Ln",
    "77 Canal Rd",   "B: Rear~Door 1500 Main St", "3 Hillside Ct"};
const std::array<const char*, 4> kCities = {"Springfield", "Riverton", "Lakeside", "Fairview"};
const std::array<const char*, 4> kStates = {"IL", "WI", "MN", "IA"};
const std::array<const char*, 10> kDiagnoses = {"4011", "25000", "7245", "4659", "78650",
                                                "V700", "2724",  "7231", "8470", "49390"};
// ICD-10-CM as 5010 carries it: a letter, digits, up to seven characters, no dot.
const std::array<const char*, 10> kDiagnoses10 = {"I10",   "E119", "M545",  "J069",    "R0789",
                                                  "Z0000", "E785", "M5416", "S134XXA", "J45909"};
const std::array<const char*, 6> kOfficeProcedures = {"99213", "99214", "97140",
                                                      "98940", "81002", "93000"};
const std::array<const char*, 4> kModifiers = {"", "25", "59", "GP"};
const std::array<const char*, 4> kMoreModifiers = {"KX", "GA", "76", "XU"};

struct Payer {
  int entity_id;
  const char* name;
  const char* etin;
  const char* filing;  // claim filing indicator for claims billed to it
};
const std::array<Payer, 5> kPayers = {{
    {10, "Medicare Part B", "00430", "MB"},
    {11, "State Medicaid", "77027", "MC"},
    {12, "Blue Shield of O'Hare", "BS301", "CI"},
    {13, "Acme Commercial Health", "AC112", "CI"},
    {14, "Tricare North", "TRN01", "CH"},
}};

// Providers by id. Billing: 1, 2 (persons), 3, 4 (organisations); rendering 5, 6;
// referring 7, 8, 9; ordering 10, 11.
struct Provider {
  int id;
  const char* entity_type;
  const char* last;
  const char* first;
  const char* middle;
  const char* etin_type;
  const char* etin;
  int use_npi;  // 1, 0, or -1 for NULL
  const char* npi;
  const char* phone;
};
const std::array<Provider, 13> kProviders = {{
    {1, "1", "Morgan", "Alice", "R", "24", "361234567", 1, "1234567893", "5555550101"},
    {2, "1", "O'Connor", "Brian", "", "34", "123456789", 0, "", "5555550102"},
    {3, "2", "Halcyon Medical Group LLC", "", "", "24", "362345678", 1, "1987654328", ""},
    {4, "2", "Lakeview Supply Co", "", "", "24", "363456789", -1, "", ""},
    {5, "1", "Reyes", "Carmen", "M", "34", "234567890", 1, "1457389025", ""},
    {6, "1", "Fischer", "Tom", "", "34", "456789012", 0, "", ""},
    {7, "1", "Adeyemi", "Kofi", "", "24", "364567890", 1, "1679576722", ""},
    {8, "1", "Walsh", "Nora", "E", "1G", "UPIN12", 0, "", ""},
    {9, "1", "Ibarra", "Luis", "", "24", "365678901", 0, "", ""},
    {10, "1", "Sato", "Ken", "", "24", "366789012", 1, "1841293651", "5555550199"},
    {11, "1", "Dubois", "Claire", "P", "34", "345678901", 0, "", ""},
    {12, "2", "Northside Anesthesia Associates", "", "", "24", "367890123", 1, "1234567893", ""},
    {13, "2", "Lakeside Community Health Center", "", "", "24", "368901234", 1, "1679576722", ""},
}};

// In 5010 every provider goes by an NPI: these (valid check digits) for the ones
// above without one, by provider id.
const std::array<const char*, 13> kNpis5010 = {
    "",           "1215736814", "",           "1212997229", "", "1383236407", "", "1990951455",
    "1475277202", "",           "1690702935", "",           ""};

bool Is5010(const DemoDataOptions& options) {
  return options.x12_version == x12utils::m837Data::X12Version::k5010;
}

// A ZIP code as the guide wants it: 5010 asks for all nine digits.
std::string Zip(const DemoDataOptions& options, const std::string& zip, const char* plus4) {
  return Is5010(options) ? zip + plus4 : zip;
}

// Rendering and referring providers a claim may name.
const std::array<int, 3> kRenderingProviders = {5, 6, 12};
const std::array<int, 4> kReferringProviders = {7, 8, 9, 13};

int PayerInfoId(int provider, int payer_index) {
  return provider * 100 + payer_index + 1;
}

const int kServiceFacility = 1;   // referenced by OtherFacilityID
const int kPurchasedService = 2;  // PurchServProvNumber 12345
const int kLineFacility = 3;      // a line's outside facility without purchase

void WriteReferenceRows(platform::database::Connection& connection, const Calendar& calendar,
                        const DemoDataOptions& options, DemoDataSummary& summary) {
  RowWriter entities(connection, "Entities");
  const std::string created = calendar.After(-400);
  entities.Set("EntityID", 1).Set("EntityTypeID", "2").Set("IdentifierCode", "P");
  entities.Set("Identifier", "HLK00417").Set("IdentifierType", "ZZ");
  entities.Set("ApplicationID", "HALCYRADEMO").Set("ETIN", "HLK00417");
  entities.Set("LastName", "Halcyon Family Practice").Set("AccountName", "halcyon");
  entities.Set("AddressLine1", "200 Lakeshore Dr").Set("City", "Springfield");
  entities.Set("State", "IL").Set("Zip", "62701").Set("Country", "US").Set("Active", 1);
  entities.Set("CreationDate", created).Set("LastUpdate", created).Insert();
  entities.Set("EntityID", 2).Set("EntityTypeID", "2").Set("IdentifierCode", "C");
  entities.Set("Identifier", kDemoClearinghouseIdentifier).Set("IdentifierType", "ZZ");
  entities.Set("ETIN", kDemoClearinghouseIdentifier).Set("LastName", "Halcyra Clearinghouse");
  entities.Set("Active", 1).Set("CreationDate", created).Set("LastUpdate", created).Insert();
  for (const Payer& payer : kPayers) {
    entities.Set("EntityID", payer.entity_id).Set("EntityTypeID", "2");
    entities.Set("ETIN", payer.etin).Set("LastName", payer.name).Set("PlanID", payer.name);
    entities.Set("AccountName", payer.name).Set("AddressLine1", "PO Box 1000");
    entities.Set("City", "Chicago").Set("State", "IL").Set("Zip", "60601");
    entities.Set("Active", 1).Set("CreationDate", created).Set("LastUpdate", created).Insert();
  }
  summary.practice_identifier = "HLK00417";
  summary.practice_identifier_type = "ZZ";
  summary.application_id = "HALCYRADEMO";
  summary.clearinghouse_identifier = kDemoClearinghouseIdentifier;
  summary.clearinghouse_identifier_type = "ZZ";

  RowWriter providers(connection, "MasterProviders");
  for (const Provider& p : kProviders) {
    providers.Set("ProviderID", p.id).Set("EntityTypeID", p.entity_type);
    providers.Set("Name", std::string(p.first) + (*p.first ? " " : "") + p.last);
    providers.Set("LastName", p.last).Set("FirstName", p.first).Set("MiddleName", p.middle);
    providers.Set("NameSuffix", p.id == 5 ? "MD" : "").Set("TaxonomyCode", "207Q00000X");
    providers.Set("AddressLine1", "200 Lakeshore Dr")
        .Set("AddressLine2", p.id == 3 ? "Suite 4" : "");
    providers.Set("City", "Springfield").Set("State", "IL").Set("ZipCode", "627011234");
    providers.Set("Country", "US").Set("Phone", p.phone);
    providers.Set("EtinType", p.etin_type).Set("ETIN", p.etin);
    if (p.use_npi >= 0) providers.Set("UseNPI", p.use_npi);
    const bool npi_5010 = Is5010(options) && *p.npi == '\0';
    providers.Set("NPINumber", npi_5010 ? kNpis5010[static_cast<std::size_t>(p.id - 1)] : p.npi);
    // The group is paid at its lock box, apart from where it works.
    if (Is5010(options) && p.id == 3)
      providers.Set("PayToAddressLine1", "PO Box 4410")
          .Set("PayToCity", "Springfield")
          .Set("PayToState", "IL")
          .Set("PayToZipCode", "627054410");
    providers.Set("CLIANumber", p.id == 1 ? "14D0123456" : "");
    providers.Set("MammographyCert", p.id == 1 || p.id == 3 ? "MC778899" : "");
    providers.Set("MedicareAssignment", p.id == 2 ? "C" : "A");
    providers.Set("IsBilling", p.id <= 4 ? 1 : 0)
        .Set("IsRendering", p.id <= 6 || p.id == 12 ? 1 : 0);
    providers.Set("IsReferring", p.id >= 7 && p.id != 12 ? 1 : 0).Set("Active", 1).Insert();
  }

  // Every billing and rendering provider is enrolled with every payer; a few
  // enrolments carry no payer-specific identifier.
  RowWriter payer_info(connection, "PayerInfo");
  for (int provider : {1, 2, 3, 4, 5, 6, 12}) {
    for (int i = 0; i < static_cast<int>(kPayers.size()); ++i) {
      const Payer& payer = kPayers[static_cast<std::size_t>(i)];
      payer_info.Set("PayerInfoID", PayerInfoId(provider, i)).Set("PayerID", payer.entity_id);
      payer_info.Set("ProviderID", provider).Set("PlanID", payer.name);
      if ((provider + i) % 4 != 0) {
        payer_info.Set("Identifier", "P" + std::to_string(provider) + payer.etin);
        payer_info.Set("Qualifier", i == 0 ? "1C" : i == 1 ? "1D" : "G2");
      }
      payer_info.Insert();
    }
  }

  RowWriter users(connection, "Users");
  struct User {
    const char* name;
    const char* full_name;
    const char* phone;
    const char* email;
  };
  const std::array<User, 3> kUsers = {
      {{"frontdesk", "Dana O'Brien", "(555) 555-0134", "dana@halcyon.example"},
       {"billing", "Sam Lee", "", "billing@halcyon.example"},
       {"drmorgan", "Alice Morgan", "555 555 0101", ""}}};
  int user_id = 1;
  for (const User& user : kUsers) {
    users.Set("UserID", user_id++).Set("EntityID", 1).Set("Username", user.name);
    users.Set("Name", user.full_name).Set("Phone", user.phone).Set("Email", user.email);
    users.Set("UserTypeID", 1).Set("Blocked", 0).Set("Active", 1).Set("IsWebUser", 0);
    users.Set("MustChangePwd", 0).Set("UserCreationDate", created).Set("LastUpdate", created);
    users.Insert();
  }

  RowWriter facilities(connection, "OutsideFacilities");
  facilities.Set("OutsideFacilityID", kServiceFacility).Set("FacilityType", "FA");
  facilities.Set("FacilityName", "Riverside Imaging Center").Set("Address", "8 River Rd");
  facilities.Set("City", "Riverton")
      .Set("State", "IL")
      .Set("ZipCode", Zip(options, "62561", "1203"));
  facilities.Set("PrimaryID", "1122334455").Set("PrimaryIDQual", "XX");
  facilities.Set("SecondaryID", "RIC-4410").Set("SecondaryIDQual", "G2");
  facilities.Set("OutsideFacilityType", 0).Set("CLIANumber", "14D0999888").Insert();
  facilities.Set("OutsideFacilityID", kPurchasedService).Set("FacilityType", "LI");
  facilities.Set("FacilityName", "Lakeside Reference Lab").Set("Address", "51 Shore Ave");
  facilities.Set("City", "Lakeside")
      .Set("State", "IL")
      .Set("ZipCode", Zip(options, "60044", "2051"));
  facilities.Set("PrimaryID", "361112222").Set("PrimaryIDQual", "24");
  facilities.Set("OutsideFacilityType", 0).Set("CLIANumber", "14D0555444");
  facilities.Set("PurchServProvNumber", "12345").Insert();
  facilities.Set("OutsideFacilityID", kLineFacility).Set("FacilityType", "TL");
  facilities.Set("FacilityName", "St. Mary's Outpatient Center").Set("Address", "300 Oak St");
  facilities.Set("City", "Fairview")
      .Set("State", "IL")
      .Set("ZipCode", Zip(options, "62208", "3300"));
  facilities.Set("PrimaryID", "987654").Set("PrimaryIDQual", "24");
  facilities.Set("OutsideFacilityType", 0).Insert();

  // Certificate of medical necessity forms: fields of every type.
  RowWriter forms(connection, "DMERCForms");
  forms.Set("FormID", 1).Set("Code", "04.04").Set("Name", "Oxygen").Set("Active", 1).Insert();
  forms.Set("FormID", 2).Set("Code", "06.03").Set("Name", "TENS").Set("Active", 1).Insert();
  RowWriter fields(connection, "DMERCFormsFields");
  for (int form = 1; form <= 2; ++form) {
    const std::array<std::pair<const char*, int>, 4> kFields = {
        {{"Q1", 1}, {"Q2", 2}, {"Q3", 3}, {"Q4", 4}}};
    int field_id = 1;
    for (const auto& [code, type] : kFields) {
      fields.Set("FormID", form).Set("FieldID", field_id++).Set("Code", code);
      fields.Set("Label", std::string("Question ") + code).Set("Type", type).Insert();
    }
  }

  RowWriter icd9(connection, "Codes_ICD9");
  for (const char* code : kDiagnoses)
    icd9.Set("Code", code).Set("Description", std::string("Diagnosis ") + code).Insert();
  RowWriter procedures(connection, "Codes_ProcedureCodes");
  for (const char* code : kOfficeProcedures)
    procedures.Set("Code", code)
        .Set("Description", std::string("Procedure ") + code)
        .Set("Level", "1")
        .Set("Type", "CPT")
        .Insert();
  RowWriter places(connection, "Codes_Facilities");
  const std::array<std::pair<const char*, const char*>, 6> kPlaces = {
      {{"11", "Office"},
       {"12", "Home"},
       {"13", "Assisted Living Facility"},
       {"21", "Inpatient Hospital"},
       {"41", "Ambulance - Land"},
       {"81", "Independent Laboratory"}}};
  for (const auto& [code, description] : kPlaces)
    places.Set("Code", code).Set("Description", description).Set("Priority", 0).Insert();
}

// A household: a subscriber and a dependent, insured by a primary payer and maybe
// a second one; both members have exactly one number at each of those payers.
struct Household {
  int subscriber;
  int dependent;
  int payer;
  int other_payer;            // -1 when none
  bool organisation = false;  // the subscriber is no person (an employer's trust)
};

std::vector<Household> WriteMembers(platform::database::Connection& connection,
                                    const Calendar& calendar, Random& random, int count) {
  RowWriter members(connection, "Members");
  RowWriter numbers(connection, "MemberNoXPayers");
  std::vector<Household> households;
  for (int h = 0; h < count; ++h) {
    Household household{2 * h + 1, 2 * h + 2, random.Below(static_cast<int>(kPayers.size())), -1};
    if (random.Percent(40))
      household.other_payer =
          (household.payer + 1 + random.Below(4)) % static_cast<int>(kPayers.size());
    household.organisation = random.Percent(3);
    const std::string last = random.Pick(kLastNames);
    const std::string street = random.Pick(kStreets);
    const std::string city = random.Pick(kCities);
    const std::string state = random.Pick(kStates);
    const std::string zip = "6" + Digits(random, 4);
    for (int role = 0; role < 2; ++role) {
      const int id = role == 0 ? household.subscriber : household.dependent;
      const bool female = random.Percent(50);
      const bool person = role == 1 || !household.organisation;
      members.Set("MemberID", id).Set("EntityType", person ? "1" : "2");
      members.Set("LastName", person ? last : last + " Employers Trust");
      members.Set("FirstName", person ? random.Pick(kFirstNames) : "")
          .Set("MiddleName", person ? random.Pick(kMiddleNames) : "");
      members.Set("AddressLine1", street).Set("AddressLine2", random.Percent(20) ? "Apt 2" : "");
      members.Set("City", city).Set("State", state).Set("ZipCode", zip);
      members.Set("BirthDate", role == 0 ? BirthDate(calendar, random, 30, 80)
                                         : BirthDate(calendar, random, 2, 17));
      members.Set("Sex", female ? "F" : "M");
      members.Set("SSN", random.Percent(70) ? Digits(random, 9) : "");
      members.Set("Weight", random.Percent(15) ? std::to_string(60 + random.Below(60)) : "");
      members.Set("PregnancyInd", female && role == 0 && random.Percent(10) ? "Y" : "N");
      members.Set("InfoReleaseCode", "Y").Set("RelCond", role == 0 ? "18" : "19").Insert();
      for (int payer : {household.payer, household.other_payer}) {
        if (payer < 0) continue;
        const Payer& p = kPayers[static_cast<std::size_t>(payer)];
        numbers.Set("MemberID", id).Set("PayerID", p.entity_id);
        numbers.Set("MemberNo", std::string(p.etin) + Padded(household.subscriber, 7) +
                                    (role == 0 ? "" : "01"));
        numbers.Set("GroupNo", "GRP" + std::to_string(100 + household.subscriber % 50));
        numbers.Set("GroupName", last + " Employer Group");
        // The billed payer's type is written only for Medicare billed after another
        // payer (its secondary payer type); the other payer's is its own kind.
        const std::string filing = p.filing;
        const bool billed = payer == household.payer;
        numbers
            .Set("InsuranceTypeCode", billed ? (filing == "MB" ? "12" : "C1")
                                      : filing == "MB" || filing == "MC" ? filing
                                                                         : "C1")
            .Insert();
      }
    }
    households.push_back(household);
  }
  return households;
}

// Writes the certificate values of one DMERC line; some lines have none.
void WriteCertificate(RowWriter& values, const Calendar& calendar, Random& random, int form,
                      int info_id) {
  if (random.Percent(20)) return;
  values.Set("FormID", form).Set("DMERCInfoID", info_id);
  values.Set("FieldID", 1).Set("FieldValue", random.Percent(50) ? "Y" : "N").Insert();
  values.Set("FormID", form).Set("DMERCInfoID", info_id);
  values.Set("FieldID", 2).Set("FieldValue", "Patient's own words").Insert();
  values.Set("FormID", form).Set("DMERCInfoID", info_id);
  values.Set("FieldID", 3).Set("FieldValue", calendar.After(-random.Below(60))).Insert();
  values.Set("FormID", form).Set("DMERCInfoID", info_id);
  values.Set("FieldID", 4).Set("FieldValue", std::to_string(1 + random.Below(9))).Insert();
}

}  // namespace

DemoDataSummary FillDemoData(platform::database::Connection& connection,
                             const DemoDataOptions& options) {
  if (options.claims < 0 || options.claims_per_batch < 1)
    platform::database::RaiseDatabaseError(
        "The number of claims and claims per batch must be positive");
  DemoDataSummary summary;
  Random random(options.seed);
  const Calendar calendar(options.today);
  // One transaction: one sync of the file, and no half-filled database.
  platform::database::Transaction transaction(connection);
  WriteReferenceRows(connection, calendar, options, summary);
  summary.x12_version = options.x12_version;
  const auto households =
      WriteMembers(connection, calendar, random, std::max(4, options.claims / 3 + 1));

  RowWriter batches(connection, "ClaimBatches");
  RowWriter claims(connection, "Claims");
  RowWriter lines(connection, "ClaimsDetails");
  RowWriter adjustments(connection, "ClaimsDetailsCAS");
  RowWriter certificates(connection, "DMERCFormsValues");
  const std::array<const char*, 3> kUsernames = {"frontdesk", "billing", "drmorgan"};
  int dmerc_info_id = 0;
  int batch_id = 0;
  std::string batch_number;

  for (int k = 0; k < options.claims; ++k) {
    if (k % options.claims_per_batch == 0) {
      ++batch_id;
      // The third batch's number carries an apostrophe, as users type them.
      batch_number = (batch_id == 3 ? "B'" : "B") + Padded(batch_id, 4);
      batches.Set("BatchID", batch_id).Set("BatchNumber", batch_number).Set("Status", "S");
      batches.Set("StatusDate", calendar.After(batch_id))
          .Set("CreationDate", calendar.After(batch_id));
      batches.Insert();
      summary.batch_ids.push_back(batch_id);
    }
    const int claim_id = k + 1;
    const Household& household =
        households[static_cast<std::size_t>(random.Below(static_cast<int>(households.size())))];
    const Payer& payer = kPayers[static_cast<std::size_t>(household.payer)];
    const bool self = random.Percent(55) && !household.organisation;
    const int billing = 1 + random.Below(4);
    const bool billing_is_person = billing <= 2;
    int rendering = billing;
    int rendering_payer_info = PayerInfoId(billing, household.payer);
    if (!billing_is_person || random.Percent(40)) {
      rendering = random.Pick(kRenderingProviders);
      rendering_payer_info = random.Percent(50) ? PayerInfoId(rendering, household.payer) : 0;
    }
    const bool secondary = household.other_payer >= 0 && random.Percent(60);
    const bool billed_to_later = secondary && random.Percent(70);
    const int shape = random.Below(100);
    const bool ambulance = shape < 6;
    const bool spinal = shape >= 6 && shape < 14;
    const bool dmerc = shape >= 14 && shape < 26;
    const bool homebound = random.Percent(5);

    claims.Set("ClaimID", claim_id).Set("Status", "S").Set("StatusDate", calendar.After(batch_id));
    claims.Set("BatchID", batch_id).Set("BatchNumber", batch_number);
    claims.Set("ClaimNumber",
               "HL" + Padded(static_cast<int>(options.seed % 1000), 3) + "-" + Padded(claim_id, 6));
    claims.Set("InsuredID", household.subscriber);
    claims.Set("PatientID", self ? household.subscriber : household.dependent);
    claims.Set("InsuredPatientRelation", self ? "18" : random.Percent(50) ? "19" : "01");
    claims.Set("PayerID", PayerInfoId(billing, household.payer));
    claims.Set("RendProvPayerInfo", rendering_payer_info);
    claims.Set("BillingProviderID", billing).Set("RenderingProviderID", rendering);
    int referring = random.Percent(40) ? random.Pick(kReferringProviders) : 0;
    // A 5010 referring provider is a person.
    if (Is5010(options) && referring == 13) referring = 7;
    claims.Set("ReferringProviderID", referring);
    claims.Set("Username", random.Pick(kUsernames))
        .Set("CreationDate", calendar.After(batch_id - 2));
    claims.Set("FilingIndicator", payer.filing);
    const bool tertiary = billed_to_later && random.Percent(20);
    claims.Set("PriPayerIDResp", tertiary ? 3 : billed_to_later ? 2 : 1);
    claims.Set("SecPayerIDResp", billed_to_later ? 1 : 2).Set("TerPayerIDResp", 3);
    if (secondary) {
      const Payer& other = kPayers[static_cast<std::size_t>(household.other_payer)];
      claims.Set("SecondaryPayerID", PayerInfoId(billing, household.other_payer));
      // Now and then the dependent is the other payer's own subscriber.
      claims.Set("SecondaryInsuredID",
                 !self && random.Percent(30) ? household.dependent : household.subscriber);
      claims.Set("FilingIndicatorSec", other.filing);
      if (random.Percent(70))
        claims.Set("SecondaryPayerOtherID", "OP" + Digits(random, 6))
            .Set("SecondaryPayerOtherIDQual", "2U");
    } else {
      claims.Set("SecondaryPayerID", 0).Set("SecondaryInsuredID", 0);
    }
    // Service facility: by reference, typed on the claim, or none.
    const int facility = random.Below(10);
    claims.Set("OtherFacilityID", facility < 2 ? kServiceFacility : 0);
    if (facility >= 2 && facility < 4) {
      const std::array<const char*, 4> kFacilityTypes = {"FA", "77", "LI", "TL"};
      claims.Set("OtherFacilityType", random.Pick(kFacilityTypes))
          .Set("OtherFacilityName", "Northside Clinic");
      claims.Set("OtherFacilityAddress", "41 North Ave").Set("OtherFacilityCity", "Fairview");
      claims.Set("OtherFacilityState", "IL")
          .Set("OtherFacilityZipCode", Zip(options, "62208", "4100"));
    }
    claims.Set("Facility", ambulance ? "41" : homebound ? "12" : "11");
    const int cause = random.Below(20);
    claims.Set("CondRelAutoAccident", cause == 0 || cause == 3 ? 1 : 0);
    claims.Set("CondRelEmployment", cause == 1 || cause == 3 ? 1 : 0);
    claims.Set("CondRelOtherAccident", cause == 3 ? 1 : 0);
    claims.Set("CondRelAnotherParty", cause == 2 || cause == 3 ? 1 : 0);
    claims.Set("CondRelAutoAccidentState", cause == 0 || cause == 3 ? "IL" : "");
    // An accident (AA, OA) is dated: its date is the current problem's (DTP*439).
    const bool accident = cause == 0 || cause == 3;
    claims.Set("CurrentProblem", accident ? 1 : 1 + random.Below(3));
    if (accident || random.Percent(50))
      claims.Set("DateOfCurrent", calendar.After(-10 - random.Below(30)));
    if (random.Percent(10)) claims.Set("SimiliarIllnessDate", calendar.After(-200));
    if (random.Percent(8))
      claims.Set("UnableToWorkStartDate", calendar.After(-20))
          .Set("UnableToWorkEndDate", calendar.After(-5));
    if (random.Percent(6))
      claims.Set("HospitalizationStartDate", calendar.After(-15))
          .Set("HospitalizationEndDate", calendar.After(-12));
    claims.Set("PriorAuthNumber", random.Percent(15) ? "PA" + Digits(random, 7) : "");
    claims.Set("ReferralNumber", random.Percent(15) ? "RF" + Digits(random, 6) : "");
    claims.Set("MedicaidResubmitCode", payer.filing == std::string("MC") && random.Percent(20)
                                           ? "RS" + Digits(random, 8)
                                           : "");
    // One to four diagnoses, now and then up to eight; now and then the second is
    // missing. Lines point only at written ones.
    const int diagnoses = random.Percent(10) ? 5 + random.Below(4) : 1 + random.Below(4);
    std::vector<int> written;
    for (int d = 1; d <= diagnoses; ++d) {
      if (d == 2 && diagnoses >= 3 && random.Percent(20)) continue;
      claims.Set("DiagCode" + std::to_string(d),
                 Is5010(options) ? random.Pick(kDiagnoses10) : random.Pick(kDiagnoses));
      written.push_back(d);
    }
    const std::array<const char*, 4> kRemarks = {"Patient's visit note", "BP < 140/90 & stable",
                                                 "Call first*then fax: 555~0134",
                                                 "Seen by Dr. Núñez"};
    claims.Set("Remarks", random.Percent(10) ? random.Pick(kRemarks) : "");
    if (ambulance) {
      claims.Set("AmbPatientWeight", std::to_string(120 + random.Below(150)));
      const std::array<const char*, 4> kTransports = {"I", "R", "T", "X"};
      const std::array<const char*, 5> kReasons = {"A", "B", "C", "D", "E"};
      claims.Set("AmbTranspCode", random.Pick(kTransports))
          .Set("AmbTranspReason", random.Pick(kReasons));
      claims.Set("AmbTranspDistance", std::to_string(2 + random.Below(40)));
      claims.Set("AmbReasonDesc", "Transport to hospital").Set("AmbPatientCod", "01");
      claims.Set("AmbHospAdmDate", calendar.After(-3));
    }
    if (spinal) {
      claims.Set("SpinalConditionCode", "M").Set("SpinalCondDesc", "Lumbar subluxation");
      claims.Set("SpinalXRays", random.Percent(50) ? "0" : "1");
      claims.Set("SpinalAcuteDate", calendar.After(-30))
          .Set("SpinalInitTreatDate", calendar.After(-28));
      claims.Set("SpinalLastXRayDate", calendar.After(-29))
          .Set("SpinalLastSeenDate", calendar.After(-7));
    }
    claims.Set("HomeBoundInd", homebound ? 1 : 0);
    claims.Set("PayMethod", "0");

    // Service lines.
    const int line_count = random.Percent(5) ? 5 + random.Below(2) : 1 + random.Below(4);
    // Amounts in quarters of a dollar: exact in binary, so every sum balances.
    long long total_quarters = 0;
    long long patient_liability_quarters = 0;
    for (int line = 1; line <= line_count; ++line) {
      const bool purchased = !dmerc && !ambulance && random.Percent(8);
      const bool dmerc_line = dmerc && line == 1;
      std::string procedure = ambulance && line == 1 ? "A0428"
                              : dmerc_line           ? (random.Percent(50) ? "E1390" : "E0730")
                                                     : random.Pick(kOfficeProcedures);
      // A line without procedure code, which the builder skips (leaving a gap in
      // the line numbers): only when asked for.
      const bool skipped = line == 2 && line_count >= 3 && random.Percent(5);
      if (skipped && options.invalid_shapes) procedure.clear();
      const long long quarters = static_cast<long long>(Money(random, 40, 400) * 4);
      const double charges = static_cast<double>(quarters) / 4;
      if (!procedure.empty()) total_quarters += quarters;
      lines.Set("ClaimID", claim_id).Set("LineID", line).Set("ProcedureCode", procedure);
      lines.Set("ProcedureModifier1", random.Pick(kModifiers));
      lines.Set("ProcedureModifier2", random.Percent(10) ? "RT" : "");
      const bool more_modifiers = random.Percent(4);
      lines.Set("ProcedureModifier3", more_modifiers ? random.Pick(kMoreModifiers) : "");
      lines.Set("ProcedureModifier4", more_modifiers && random.Percent(50) ? "LT" : "");
      lines.Set("Charges", charges).Set("Measure", "UN").Set("DaysOrUnits", 1 + random.Below(3));
      lines.Set("PlaceOfService", ambulance ? "41" : "11");
      lines.Set("DiagnosisCodeID", 1);
      for (std::size_t p = 2; p <= 4 && p <= written.size(); ++p)
        if (random.Percent(50)) lines.Set("DiagnosisCodeID" + std::to_string(p), written[p - 1]);
      lines.Set("Emergency", ambulance ? 1 : 0).Set("FamilyPlan", random.Percent(3) ? 1 : 0);
      const int day = -random.Below(20);
      lines.Set("ServiceDateFrom", calendar.After(day)).Set("ServiceDateTo", calendar.After(day));
      lines.Set("OutsideFacilityID", purchased           ? kPurchasedService
                                     : random.Percent(5) ? kLineFacility
                                                         : 0);
      lines.Set("OrderingProviderID", dmerc_line || random.Percent(5) ? 10 + random.Below(2) : 0);
      lines.Set("ItemNotes", random.Percent(5) ? "See attached" : "");
      lines.Set("Rate", charges).Set("DMERCEquipSide", 0);
      // Test results (MEA), now and then two.
      const bool measured = random.Percent(5);
      lines.Set("CMNTestCode", measured ? "R1" : "").Set("CMNTestResult", measured ? "12.5" : "");
      const bool measured_twice = measured && random.Percent(40);
      lines.Set("CMNTestCode2", measured_twice ? "R2" : "")
          .Set("CMNTestResult2", measured_twice ? "9.8" : "");
      if (dmerc_line) {
        const bool oxygen = procedure == "E1390";
        lines.Set("CMNType", "I").Set("DMERCCategory", oxygen ? "11" : "09");
        lines.Set("CMNDaysMN", "99").Set("CMNRentAmt", 125.5).Set("CMNPurchAmt", 980.0);
        lines.Set("CMNRentFrq", "4").Set("CMNMonthsDME", std::to_string(1 + random.Below(12)));
        lines.Set("CMNBeginDate", calendar.After(-40)).Set("CMNRevisionDate", calendar.After(-10));
        if (random.Percent(50)) lines.Set("CMNRecertDate", calendar.After(300));
        lines.Set("DMERCInfoID", ++dmerc_info_id);
        if (oxygen) {
          lines.Set("DMERCBloodTest", random.Percent(50) ? "1" : "2");
          lines.Set("DMERCBloodTestQty", std::to_string(50 + random.Below(40)));
          lines.Set("DMERCBloodTestDate", calendar.After(-35));
          lines.Set("DMERCOxyTestResult", std::to_string(1 + random.Below(3)));
          const std::array<const char*, 3> kConditions = {"E", "R", "S"};
          lines.Set("DMERCOxyTestCond", random.Pick(kConditions));
        }
        WriteCertificate(certificates, calendar, random, oxygen ? 1 : 2, dmerc_info_id);
      } else {
        lines.Set("DMERCInfoID", 0);
      }
      if (secondary) {
        // The other payer's adjudication balances: the charge less the adjustments
        // is what it paid.
        const long long allowed = quarters * 4 / 5;
        const bool coinsurance = random.Percent(50);
        const long long paid = coinsurance ? allowed * 3 / 4 : allowed;
        const auto dollars = [](long long q) { return static_cast<double>(q) / 4; };
        lines.Set("COBOTAFAmt", dollars(allowed)).Set("COBAlwdAmt", dollars(allowed));
        lines.Set("COBPaidAmt", dollars(paid));
        lines.Set("COBPaidDate", calendar.After(5 + random.Below(20)));
        // Contractual and patient-responsibility adjustments; now and then more
        // than six of one group, which takes two CAS segments.
        const long long contractual_total = quarters - allowed;
        const long long contractual =
            std::min<long long>(contractual_total, random.Percent(10) ? 8 : 1 + random.Below(2));
        for (long long a = 0; a < contractual; ++a) {
          const long long share = contractual_total / contractual +
                                  (a == contractual - 1 ? contractual_total % contractual : 0);
          adjustments.Set("ClaimID", claim_id)
              .Set("LineID", line)
              .Set("GroupCode", "CO")
              .Set("CodeValue", std::to_string(45 + a))
              .Set("Amount", dollars(share))
              .Insert();
        }
        patient_liability_quarters += allowed - paid;
        if (allowed > paid)
          adjustments.Set("ClaimID", claim_id)
              .Set("LineID", line)
              .Set("GroupCode", "PR")
              .Set("CodeValue", "2")
              .Set("Amount", dollars(allowed - paid))
              .Insert();
      }
      lines.Insert();
      ++summary.lines;
    }
    // Mistakes a clearinghouse rejects: a total that is not the sum of the lines, and
    // the last claim billed again under the first claim's number.
    if (options.rejections && k % 25 == 4) total_quarters += 40;
    if (options.rejections && options.claims > 1 && k == options.claims - 1)
      claims.Set("ClaimNumber", "HL" + Padded(static_cast<int>(options.seed % 1000), 3) + "-" +
                                    Padded(claim_id - k, 6));
    claims.Set("ClaimTotal", static_cast<double>(total_quarters) / 4);
    claims.Set("AmountPaid", random.Percent(20) ? 20.0 : 0.0);
    // What the other payer left to the patient (2320 AMT*EAF), from its adjustments.
    if (Is5010(options) && billed_to_later && patient_liability_quarters > 0)
      claims.Set("COBPatientLiabilityAmt", static_cast<double>(patient_liability_quarters) / 4);
    claims.Insert();
    ++summary.claims;
  }
  transaction.Commit();
  return summary;
}

DemoDataSummary GenerateDemoDatabase(const std::string& path, const DemoDataOptions& options) {
  CreateClaimsDatabase(path);
  platform::database::Connection connection(ConnectionStringFor(path));
  return FillDemoData(connection, options);
}

}  // namespace halcyra::demodata
