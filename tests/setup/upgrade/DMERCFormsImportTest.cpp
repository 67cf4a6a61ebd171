#include <gtest/gtest.h>

#include <fstream>

#include "UpgradeFixture.h"

using namespace upgrade_test;
using halcyra::setup::upgrade::DatabaseUpgrade;

namespace {

struct FormsImport : ::testing::Test {
  TempFolder folder;
  std::string path = folder.File("claims.mdb");
  std::string forms = folder.File("MedoraDMERCForms.xml");

  void SetUp() override {
    halcyra::demodata::CreateClaimsDatabase(path);
    RawDatabase(path).Execute(
        "INSERT INTO DMERCForms VALUES (1, '484.03', 'Oxygen', 1), (7, '846', 'Old compression', "
        "0);"
        "INSERT INTO DMERCFormsFields VALUES (1, 1, 'PO2', '1A', 3), (7, 1, 'Ulcers', '1', 5);");
  }

  void WriteForms(const std::string& xml) { std::ofstream(forms) << xml; }

  std::optional<halcyra::platform::AutomationError> Import(const std::string& file) {
    DatabaseUpgrade upgrade;
    upgrade.OpenDatabase("Data Source=" + path, "");
    upgrade.ImportDMERCForms(file);
    upgrade.Close();
    return upgrade.PendingError();
  }

  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    for (const auto& row : RawDatabase(path).Query(sql)) rows.push_back(Join(row));
    return rows;
  }
};

std::string Field(int id, const std::string& label, const std::string& code,
                  const std::string& type) {
  return "<FormField><FieldID>" + std::to_string(id) + "</FieldID><FieldLabel>" + label +
         "</FieldLabel><FieldCode>" + code + "</FieldCode><FieldType>" + type +
         "</FieldType></FormField>";
}

}  // namespace

TEST_F(FormsImport, NewAndInactiveFormsComeInOnceUnderNewIdentifiers) {
  WriteForms(
      "<Forms><Group>"
      "<DMERCForm code=\"484.03\" name=\"Oxygen again\">" +
      Field(1, "Other", "9", "2") +
      "</DMERCForm>"
      "<DMERCForm code=\"846\" name=\"Pneumatic Compression\">" +
      Field(1, "Ulcers", "1", "5") + Field(2, "Months", "4", "3") +
      "</DMERCForm></Group>"
      "<DMERCForm code=\"X'1\" name=\"Patient&apos;s form'); DROP TABLE Claims; --\">" +
      Field(3, "Patient's weight, lb", "A'B", "3") + "</DMERCForm></Forms>");
  ASSERT_FALSE(Import(forms));

  EXPECT_EQ(Rows("SELECT * FROM DMERCForms ORDER BY FormID"),
            (std::vector<std::string>{
                "'1'|'484.03'|'Oxygen'|'1'|",
                "'7'|'846'|'Old compression'|'0'|",
                "'8'|'846'|'Pneumatic Compression'|'1'|",
                "'9'|'X'1'|'Patient's form'); DROP TABLE Claims; --'|'1'|",
            }));
  EXPECT_EQ(Rows("SELECT * FROM DMERCFormsFields ORDER BY FormID, FieldID"),
            (std::vector<std::string>{
                "'1'|'1'|'PO2'|'1A'|'3'|",
                "'7'|'1'|'Ulcers'|'1'|'5'|",
                "'8'|'1'|'Ulcers'|'1'|'5'|",
                "'8'|'2'|'Months'|'4'|'3'|",
                "'9'|'3'|'Patient's weight, lb'|'A'B'|'3'|",
            }));
  EXPECT_EQ(Rows("SELECT typeof(FieldID), typeof(Type) FROM DMERCFormsFields WHERE FormID = 9"),
            std::vector<std::string>{"'integer'|'integer'|"});
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Claims'"),
            std::vector<std::string>{"'1'|"});

  // Everything is there now: a second import adds nothing.
  const std::string once = Dump(path);
  ASSERT_FALSE(Import(forms));
  EXPECT_EQ(Dump(path), once);
}

TEST_F(FormsImport, AFormThatFailsIsRolledBackAndStopsTheImport) {
  WriteForms(
      "<Forms>"
      "<DMERCForm code=\"A1\" name=\"First\">" +
      Field(1, "One", "1", "2") +
      "</DMERCForm>"
      "<DMERCForm code=\"B2\" name=\"Broken\">" +
      Field(1, "Good", "1", "2") + Field(2, "Bad", "2", "three") +
      "</DMERCForm>"
      "<DMERCForm code=\"C3\" name=\"After\">" +
      Field(1, "Never", "1", "2") + "</DMERCForm></Forms>");
  const auto error = Import(forms);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number(), halcyra::platform::kTypeMismatch.number);
  EXPECT_NE(error->description().find("\"three\" of form B2 is not a whole number"),
            std::string::npos)
      << error->description();
  EXPECT_NE(error->source().find("ImportDMERCForms"), std::string::npos);
  EXPECT_EQ(Rows("SELECT FormID, Code FROM DMERCForms WHERE FormID > 7"),
            std::vector<std::string>{"'8'|'A1'|"});
  EXPECT_EQ(Rows("SELECT FormID, FieldID FROM DMERCFormsFields WHERE FormID > 7"),
            std::vector<std::string>{"'8'|'1'|"});
}

TEST_F(FormsImport, AMissingFileImportsNothingAndAnUnreadableOneIsAnError) {
  const std::string before = Dump(path);
  EXPECT_FALSE(Import(folder.File("absent.xml")));
  EXPECT_EQ(Dump(path), before);

  WriteForms("<Forms><DMERCForm code=\"A1\" name=\"Unclosed\"></Forms>");
  const auto error = Import(forms);
  ASSERT_TRUE(error);
  EXPECT_NE(error->description().find("could not be read"), std::string::npos)
      << error->description();
  EXPECT_EQ(Dump(path), before);
}

TEST_F(FormsImport, TheShippedFormsFileImportsWhole) {
  RawDatabase(path).Execute("DELETE FROM DMERCForms; DELETE FROM DMERCFormsFields;");
  const std::string shipped = std::string(HALCYRA_DATA_DIR) + "/MedoraDMERCForms.xml";
  ASSERT_FALSE(Import(shipped));
  EXPECT_EQ(Rows("SELECT COUNT(*), MIN(FormID), MAX(FormID), SUM(Active) FROM DMERCForms"),
            std::vector<std::string>{"'7'|'1'|'7'|'7'|"});
  // Every form has fields, and every field's type is one the file's legend names.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM DMERCForms WHERE FormID NOT IN (SELECT FormID FROM "
                 "DMERCFormsFields)"),
            std::vector<std::string>{"'0'|"});
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM DMERCFormsFields WHERE Type NOT BETWEEN 1 AND 5"),
            std::vector<std::string>{"'0'|"});
  const std::string once = Dump(path);
  ASSERT_FALSE(Import(shipped));
  EXPECT_EQ(Dump(path), once);
}
