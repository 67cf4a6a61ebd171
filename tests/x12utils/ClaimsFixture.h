#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "platform/database/Connection.h"
#include "x12utils/m837Data.h"

// A small claims database for the interchange builder: the practice, the
// clearinghouse, two payers, four providers, a user, three members and batch 1 with
// no claims yet. Tests add claims (and lines) with Insert and change rows with Sql.
class ClaimsFixture {
 public:
  using Row = std::map<std::string, halcyra::platform::database::Value>;

  static constexpr const char* kSenderIdentifier = "12345";
  static constexpr const char* kReceiverIdentifier = "870123456";
  static constexpr const char* kControlNumber = "000000123";

  ClaimsFixture();

  halcyra::platform::database::Connection& Db() { return db_; }
  void Insert(const std::string& table, const Row& row);
  void Sql(const std::string& statement);

  // A claim of batch 1 in status S: the subscriber is the patient, billed by and
  // rendered by provider 100 under enrolment 1000 with payer 10. `changes`
  // replace or add columns.
  void InsertClaim(long claim_id, const Row& changes = {});

  // The profile of every later Build; 4010 unless set.
  void SetVersion(halcyra::x12utils::m837Data::X12Version version) { version_ = version; }
  halcyra::x12utils::m837Data::InterchangeProfile Profile();
  // Builds the batch into a fresh context and returns its document's XML text.
  std::string Build(long batch_id = 1);
  // The same, parsed.
  pugi::xml_document BuildDocument(long batch_id = 1);

  std::string ControlNumberUsed() const { return control_number_used_; }
  int ControlNumbersTaken() const { return control_numbers_taken_; }
  // The document of the last Build, as far as it got.
  const halcyra::x12utils::X12SegmentDocument& Document() const { return context_->Document; }

 private:
  TempFolder folder_;
  std::string path_;
  halcyra::platform::database::Connection db_;
  std::string control_number_used_;
  int control_numbers_taken_ = 0;
  halcyra::x12utils::m837Data::X12Version version_ = halcyra::x12utils::m837Data::X12Version::k4010;
  std::unique_ptr<halcyra::x12utils::m837Data::InterchangeContext> context_;
};

// The attribute values of a segment element, "<ID>01".. in order, "" for absent
// attributes between present ones; joined by "*" like X12 text ("NM1*85*2*...").
std::string SegmentText(pugi::xml_node segment);
// Every segment of the document in order (children of HL included), one per line.
std::string SegmentLines(const pugi::xml_document& document);

// One claim of batch 1 built from the standard claim with `claim` applied: the
// segment lines (or starts of lines, or runs of whole lines) that must appear and
// the starts of lines that must not.
struct SegmentCase {
  const char* name;
  ClaimsFixture::Row claim;
  std::vector<std::string> present;
  std::vector<std::string> absent;
  const char* setup = "";  // SQL run before the claim is inserted
  halcyra::x12utils::m837Data::X12Version version = halcyra::x12utils::m837Data::X12Version::k4010;
};
void CheckSegmentCase(const SegmentCase& c);
