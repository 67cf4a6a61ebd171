// Names of received files built from a document's template.
#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "connector/ReceivedFileName.h"

using namespace halcyra::connector::received_file_name;

namespace {

// 2026-02-03 04:05:06 local time (TZ is fixed to UTC below).
Clock FixedClock() {
  return [] { return std::chrono::system_clock::from_time_t(1770091506); };
}

}  // namespace

TEST(ReceivedFileName, PlaceholdersAreReplacedInOrder) {
  ScopedEnv tz("TZ", "UTC");
  tzset();
  NameValues values;
  values.transaction_id = "997";
  values.interchange_id = "000000902";
  values.app_rec_id = "APP";
  values.prefix = "P-";
  values.suffix = "-S";
  values.payer_name = "MEDICARE";
  values.tax_id = "593456789";
  values.npi = "1467543210";
  struct Case {
    std::string name_template;
    bool report;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"@TransactionID_@InterchangeID.TXT", false, "997_000000902.TXT"},
      {"@Prefix@OrigFileName@Suffix", false,
       "P-APP_S"},  // no OrigFileName: AppRecID; a leading "-" is replaced
      {"@AppRecID_@PayerName_@TaxID_@Npi", false, "APP_MEDICARE_593456789_1467543210"},
      {"R_@AppRecID.TXT", true, "R_@AppRecID.TXT"},  // reports keep it
      {"EDI_@Date.TXT", false, "EDI_20260203040506.TXT"},
      {"@Year2@Year4@Month@Day@JulianDay@Hour@Minute@Second", false, "2620260203034040506"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Expand(c.name_template, values, c.report, FixedClock()), c.expected)
        << c.name_template;
}

TEST(ReceivedFileName, ServerValuesCannotLeaveTheFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../../x", "______x"}, {"/etc/passwd", "_etc_passwd"}, {"a/b", "a_b"}, {"a\\b", "a_b"},
      {"-rf", "_rf"},         {"x\x01y\x7f", "x_y_"},         {"..", "__"},   {"...", "__."},
      {"ok.TXT", "ok.TXT"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(SafePart(value), expected) << value;
  EXPECT_EQ(SafePart(std::string(300, 'a')).size(), 100u);
  // Cut on a character boundary: "é" is two bytes.
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(SafePart(accents).size(), 100u);
  EXPECT_EQ(SafePart("a" + accents).size(), 99u);
}

TEST(ReceivedFileName, PlainNamesAndNumberedForms) {
  EXPECT_EQ(PlainName(".profile"), "_profile");
  EXPECT_EQ(PlainName("-x"), "_x");
  EXPECT_EQ(PlainName(""), "");
  EXPECT_EQ(PlainName(std::string(256, 'a')), "");
  EXPECT_EQ(NumberedName("997_1.TXT", 2), "997_1_2.TXT");
  EXPECT_EQ(NumberedName("GONE", 3), "GONE_3");
  // A numbered form never outgrows a file name, or it would never be free: the stem
  // is cut (on a character boundary), the extension and number stay.
  std::string accents;
  for (int i = 0; i < 125; ++i) accents += "\xc3\xa9";
  const struct {
    std::string name;
    int number;
    std::string ending;
  } longest[] = {
      {std::string(255, 'a'), 2, "aa_2"},
      {std::string(250, 'a') + ".TXT", 10, "a_10.TXT"},
      {accents + ".TXT", 2, "\xc3\xa9_2.TXT"},
      {"a." + std::string(253, 'x'), 1000, "xx_1000"},
  };
  for (const auto& c : longest) {
    const std::string numbered = NumberedName(c.name, c.number);
    EXPECT_LE(numbered.size(), 255u) << c.ending;
    EXPECT_GE(numbered.size(), 253u) << c.ending;
    EXPECT_TRUE(numbered.ends_with(c.ending)) << numbered;
    EXPECT_EQ(PlainName(numbered), numbered);
  }
  EXPECT_TRUE(HasTimePlaceholder("EDI_@Minute"));
  EXPECT_FALSE(HasTimePlaceholder("@Hour@Day"));
}
