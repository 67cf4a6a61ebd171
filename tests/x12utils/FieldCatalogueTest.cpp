#include <gtest/gtest.h>

#include "ClaimsFixture.h"
#include "platform/AutomationError.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::platform;
using namespace halcyra::x12utils;
using halcyra::x12utils::mX12Utils::GetFieldValue;

namespace {

// Positions a context on claim 7 of a small fixture and on its third line.
class FieldCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture.InsertClaim(7, {{"ReferralNumber", "REF-77"}});
    for (int line = 1; line <= 3; ++line)
      fixture.Insert(
          "ClaimsDetails",
          {{"ClaimID", 7}, {"LineID", line}, {"ProcedureCode", "99213"}, {"Charges", 10.5 * line}});
    claims = fixture.Db().OpenRecordset(m837Data::kClaimQuery, {1}, database::CursorType::kStatic);
    lines =
        fixture.Db().OpenRecordset("SELECT * FROM ClaimsDetails WHERE ClaimID = 7 ORDER BY LineID",
                                   {}, database::CursorType::kStatic);
    lines.MoveNext();
    lines.MoveNext();
    context.ClaimRecordset = &claims;
    context.LineRecordset = std::move(lines);
    context.CurrentLineNo = 0;
  }

  ClaimsFixture fixture;
  database::Recordset claims;
  database::Recordset lines;
  m837Data::InterchangeContext context;
};

}  // namespace

TEST_F(FieldCatalogueTest, HoldsEveryVariableOnce) {
  EXPECT_EQ(mX12Utils::FieldCatalogueSize(), 183u);
  mX12Utils::LoadFieldCatalogue();  // filling again replaces, never adds
  EXPECT_EQ(mX12Utils::FieldCatalogueSize(), 183u);
}

TEST_F(FieldCatalogueTest, ReadsClaimAndLineColumns) {
  struct Case {
    long line;
    const char* variable;
    const char* expected;
  };
  const Case cases[] = {
      {0, "v2300_REF02_9F", "REF-77"},
      {0, "v2010BA_REF01_1", "SY"},    // the suffix belongs to the
                                       // name on the claim
      {0, "v2010BA_NM109", "ACM500"},  // the member number, not Claims.InsuredID
      {3, "v2400_SV102_3", "31.5"},
      {3, "v2400_SV101_02_3", "99213"},
      {3, "v2400_SV106_3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    context.CurrentLineNo = c.line;
    EXPECT_EQ(GetFieldValue(context, c.variable), c.expected);
  }
}

TEST_F(FieldCatalogueTest, UnboundVariableNeedsNoRecordset) {
  context.ClaimRecordset = nullptr;
  EXPECT_EQ(GetFieldValue(context, "v2300_CLM12"), "");
}

TEST_F(FieldCatalogueTest, FailureNamesTheVariable) {
  try {
    GetFieldValue(context, "v9999_XX01");
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), 3265);
    const std::string suffix = ". Variable Name: v9999_XX01";
    ASSERT_GE(error.description().size(), suffix.size());
    EXPECT_EQ(error.description().substr(error.description().size() - suffix.size()), suffix);
  }
  // A line variable read on the claim names a column the claim query lacks.
  try {
    GetFieldValue(context, "AddDMERCInfo");
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), 3265);
    EXPECT_NE(error.description().find("CMNType. Variable Name: AddDMERCInfo"), std::string::npos);
  }
  // A line lookup names the variable without its line suffix.
  context.CurrentLineNo = 12;
  try {
    GetFieldValue(context, "v9999_XX01_12");
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_NE(error.description().find(". Variable Name: v9999_XX01"), std::string::npos);
    EXPECT_EQ(error.description().find("_12"), std::string::npos);
  }
}
