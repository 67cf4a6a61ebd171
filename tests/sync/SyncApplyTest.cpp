// Applying synchronization files: progress, bad input, values kept verbatim, cancels
// and a crash in the middle of a large file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <set>

#include "ErrorOf.h"
#include "GeneratedCodes.h"
#include "SyncFixture.h"
#include "sync/LanguageTexts.h"
#include "sync/ScramblePassword.h"

using namespace halcyra::platform;
using namespace halcyra::sync;
using namespace halcyra::settings;

namespace {

std::string CodeFile(int records, const std::string& extra = {}) {
  std::string xml = "<ICD9>";
  for (int i = 1; i <= records; ++i)
    xml += "<C ID=\"C" + std::to_string(i) + "\" Ds=\"Code " + std::to_string(i) + "\"/>";
  return xml + extra + "</ICD9>";
}

std::vector<std::string> Percents(const EventLog& log, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : log.Starting(prefix)) found.push_back(line.substr(prefix.size()));
  return found;
}

}  // namespace

TEST_F(SyncFixture, CodeProgressIsRoundedAndRaisedOnChange) {
  CSyncData sync;
  auto log = std::make_shared<EventLog>();
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  ASSERT_TRUE(sync.ApplySyncICD9Codes(WriteFile("three.xml", CodeFile(3))));
  EXPECT_EQ(Percents(*log, "task U 0 "), (std::vector<std::string>{"33", "67", "100"}));
  log->lines.clear();
  const std::string thousand = WriteFile("thousand.xml", CodeFile(1000));
  ASSERT_TRUE(sync.ApplySyncICD9Codes(thousand));
  const auto percents = Percents(*log, "task U 0 ");
  ASSERT_EQ(percents.size(), 100u);
  EXPECT_EQ(percents.front(), "1");
  EXPECT_EQ(percents.back(), "100");
  EXPECT_EQ(Count("Codes_ICD9"), 1000);
  EXPECT_FALSE(FileExists(thousand));
  // Eight records: 12.5 goes to 12, 37.5 to 38, 62.5 to 62, 87.5 to 88.
  log->lines.clear();
  ASSERT_TRUE(sync.ApplySyncICD9Codes(WriteFile("eight.xml", CodeFile(8))));
  EXPECT_EQ(Percents(*log, "task U 0 "),
            (std::vector<std::string>{"12", "25", "38", "50", "62", "75", "88", "100"}));
  EXPECT_EQ(Count("Codes_ICD9"), 8) << "the file is the whole table";
}

TEST_F(SyncFixture, EmptyFileLeavesTheTableAndStillReportsCompletion) {
  Db().Execute("INSERT INTO Codes_ICD9 ([Code], [Description]) VALUES ('460', 'Cold')");
  auto log = std::make_shared<EventLog>();
  CSyncData sync;  // events off: this one event is raised all the same
  sync.SetEventHandler(log);
  const std::string path = WriteFile("empty.xml", "<ICD9 EC=\"0\" ED=\"\"></ICD9>");
  EXPECT_TRUE(sync.ApplySyncICD9Codes(path));
  EXPECT_EQ(log->lines, (std::vector<std::string>{"task U 0 100"}));
  EXPECT_EQ(Count("Codes_ICD9"), 1);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(SyncFixture, ValuesAreStoredVerbatim) {
  const std::string tricky = "O'Brien's \"cold\"; DROP TABLE Codes_ICD9; -- & Ménière";
  const std::string path =
      WriteFile("tricky.xml",
                "<P><C ID=\"X'1\" Ds=\"O'Brien's &quot;cold&quot;; DROP TABLE Codes_ICD9; "
                "-- &amp; Ménière\" Lv=\"1;2\" Ty=\"'\"/></P>");
  ASSERT_TRUE(CSyncData().ApplySyncProcedureCodes(path));
  EXPECT_EQ(Rows("SELECT [Code], [Description], [Level], [Type] FROM Codes_ProcedureCodes"),
            "X'1|" + tricky + "|1;2|'|\n");
}

// Codes compare as the code tables do, without regard to case: one row per code, in
// the file's spelling (its last record of a code), also when an earlier apply left a
// code twice.
TEST_F(SyncFixture, ACodeWhoseCaseChangesStaysOneRowInTheFilesSpelling) {
  const struct {
    std::string records;
    std::string rows;
  } cases[] = {
      {"<C ID=\"V70.0\" Ds=\"Exam\"/><C ID=\"460\" Ds=\"Cold\"/>", "460|Cold|\nV70.0|Exam|\n"},
      {"<C ID=\"v70.0\" Ds=\"Exam\"/><C ID=\"460\" Ds=\"Cold\"/>", "460|Cold|\nv70.0|Exam|\n"},
      {"<C ID=\"v70.0\" Ds=\"exam\"/><C ID=\"V70.0\" Ds=\"EXAM\"/><C ID=\"460\" Ds=\"Cold\"/>",
       "460|Cold|\nV70.0|EXAM|\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    ASSERT_TRUE(CSyncData().ApplySyncICD9Codes(WriteFile("codes.xml", "<I>" + c.records + "</I>")));
    EXPECT_EQ(Rows("SELECT [Code], [Description] FROM Codes_ICD9 ORDER BY [Code]"), c.rows);
  }
  Db().Execute(
      "INSERT INTO Codes_ICD9 ([Code], [Description]) VALUES ('v70.0', 'old'), "
      "('460', 'old')");
  ASSERT_TRUE(CSyncData().ApplySyncICD9Codes(
      WriteFile("codes.xml", "<I><C ID=\"V70.0\" Ds=\"Exam\"/><C ID=\"460\" Ds=\"Cold\"/></I>")));
  EXPECT_EQ(Rows("SELECT [Code], [Description] FROM Codes_ICD9 ORDER BY [Code]"),
            "460|Cold|\nV70.0|Exam|\n");
}

TEST_F(SyncFixture, BadFilesFailWithTheirErrorAndChangeNothingElse) {
  struct Case {
    const char* name;
    SYNC_TASKS task;
    std::string xml;
    std::int32_t number;
    const char* text;
    long icd_rows;  // the old code and the records before the bad one
  } cases[] = {
      {"missing attribute", ST_ICD9, CodeFile(2, "<C ID=\"C3\"/><C ID=\"C4\" Ds=\"x\"/>"),
       kObjectNotSet, "attribute 'Ds' of record 3 is missing", 3},
      {"wrong task", ST_ICD9, "<Entities><E EntityID=\"1\" IdentifierCode=\"C\"/></Entities>",
       kObjectNotSet, "attribute 'ID' of record 1 is missing", 1},
      {"text record", ST_ICD9, CodeFile(1, "stray text"), kObjectNotSet,
       "attribute 'ID' of record 2 is missing", 2},
      {"number", ST_MASTER_PROV,
       "<M><M EntityID=\"12a\" Identifier=\"\" IdentifierType=\"\" ETIN=\"\" TaxonomyCode=\"\" "
       "EntityTypeID=\"1\" AccountName=\"\" LastName=\"\" FirstName=\"\" MiddleName=\"\" "
       "NamePrefix=\"\" NameSuffix=\"\" AddressLine1=\"\" AddressLine2=\"\" City=\"\" State=\"\" "
       "Zip=\"\" Country=\"\" MedicareAssignment=\"\" IsBilling=\"1\" IsRendering=\"0\" "
       "IsReferring=\"0\" Active=\"1\" NPI=\"\"/></M>",
       kTypeMismatch, "attribute 'EntityID' of record 1 is '12a'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Db().Execute("DELETE FROM Codes_ICD9");
    Db().Execute("INSERT INTO Codes_ICD9 ([Code], [Description]) VALUES ('OLD', 'kept')");
    const std::string path = WriteFile("bad.xml", c.xml);
    CSyncData sync;
    const AutomationError error = ErrorOf([&] { sync.Apply(c.task, path); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_NE(error.description().find(c.text), std::string::npos) << error.description();
    EXPECT_TRUE(FileExists(path)) << "a failed file stays";
    // The records before the bad one are written; the old codes are all still there.
    EXPECT_EQ(Count("Codes_ICD9"), c.icd_rows);
    EXPECT_EQ(Scalar("SELECT [Description] FROM Codes_ICD9 WHERE [Code] = 'OLD'"), "kept");
    EXPECT_EQ(Count("MasterProviders"), 0);
    // The database is usable and the next apply runs.
    EXPECT_TRUE(sync.ApplySyncICD9Codes(WriteFile("good.xml", CodeFile(2))));
    EXPECT_EQ(Count("Codes_ICD9"), 2);
  }
}

TEST_F(SyncFixture, UnreadableFileIsDownloadedAgain) {
  for (const std::string& xml : {std::string(), CodeFile(5).substr(0, 40), std::string("<ICD9")}) {
    SCOPED_TRACE(xml);
    sim.ClearReceived();
    const std::string path = WriteFile("broken.xml", xml);
    ASSERT_TRUE(CSyncData().ApplySyncICD9Codes(path));
    EXPECT_EQ(sim.Received("/qvlhipaaeng/QVClaimSyncProf.asp").size(), 1u);
    EXPECT_EQ(Count("Codes_ICD9"), 20) << "the server's file was applied";
    EXPECT_TRUE(FileExists(path)) << "only the file that was applied is deleted";
  }
  // When the download fails too, the parser's error for the default file remains.
  sim.SetFaults({{"NotXml", "1"}});
  auto log = std::make_shared<EventLog>();
  CSyncData sync;
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  WriteFileBytes(CSyncData::TaskFile(ST_ICD9), "<ICD9><C ID=\"1\"");
  EXPECT_FALSE(sync.ApplySyncICD9Codes(WriteFile("broken.xml", "")));
  ASSERT_EQ(log->Starting("error").size(), 2u);
  EXPECT_EQ(log->Starting("error")[0].rfind("error D 0 Invalid Server Response", 0), 0u);
  EXPECT_EQ(log->Starting("error")[1].rfind("error U 0 Invalid Synchronization File\r\n", 0), 0u);
  EXPECT_EQ(Count("Codes_ICD9"), 20);
}

TEST_F(SyncFixture, EntitiesAndProvidersInsertThenUpdate) {
  const std::string entity =
      "EntityTypeID=\"2\" Identifier=\"X1\" IdentifierType=\"46\" ApplicationID=\"A\" SSN=\"\" "
      "ETIN=\"E1\" StrName=\"S\" LastName=\"L\" FirstName=\"\" MiddleName=\"\" NamePrefix=\"\" "
      "NameSuffix=\"\" AccountName=\"Acc\" ProviderTypeID=\"\" TaxonomyCode=\"\" "
      "AddressLine1=\"\" AddressLine2=\"\" City=\"\" State=\"\" Zip=\"\" Country=\"\" PlanID=\"\" "
      "SwitchID=\"\" BillingProviderID=\"\" EActive=\"True\" PayToProviderID=\"7\" "
      "ProvidesEligibility=\"-1\"";
  const std::string file = "<E><E EntityID=\"1\" IdentifierCode=\"C\" " + entity +
                           "/><E EntityID=\"2\" IdentifierCode=\"PR\" " + entity +
                           "/><E EntityID=\"2\" IdentifierCode=\"PR\" " + entity + "/></E>";
  CTWSettFile().SetTWSetting("CHIdentifierQual", "ZZ");
  CSyncData sync;
  ASSERT_TRUE(sync.ApplySyncEntities(WriteFile("e.xml", file)));
  EXPECT_EQ(Rows("SELECT EntityID, SwitchID, BillingProviderID, [Active], PayToProviderID, "
                 "ProvidesEligibility FROM Entities ORDER BY EntityID"),
            "1|0|0|True|7|True|\n2|0|0|True|7|True|\n")
      << "a repeated key updates the row it added";
  EXPECT_EQ(Setting("CHIdentifier"), "X1");
  EXPECT_FALSE(HasSetting("CHIdentifierQual"));
  EXPECT_EQ(Count("Users"), 0) << "no practice record, no user";
  const std::string created = Scalar("SELECT CreationDate FROM Entities WHERE EntityID = 2");
  Db().Execute("UPDATE Entities SET LastUpdate = '2000-01-01 00:00:00'");
  ASSERT_TRUE(sync.ApplySyncEntities(WriteFile("e.xml", file)));
  EXPECT_EQ(Scalar("SELECT CreationDate FROM Entities WHERE EntityID = 2"), created);
  EXPECT_GT(Scalar("SELECT LastUpdate FROM Entities WHERE EntityID = 2"), "2000-01-01 00:00:00");

  const std::string provider =
      "Identifier=\"\" IdentifierType=\"\" ETIN=\"\" TaxonomyCode=\"\" AccountName=\"N\" "
      "LastName=\"\" FirstName=\"\" MiddleName=\"\" NamePrefix=\"\" NameSuffix=\"\" "
      "AddressLine1=\"\" AddressLine2=\"\" City=\"\" State=\"\" Zip=\"1\" Country=\"\" "
      "MedicareAssignment=\"A\" IsBilling=\"2\" IsRendering=\"0\" IsReferring=\"False\" "
      "Active=\"1\"";
  ASSERT_TRUE(sync.ApplySyncMasterProviders(WriteFile(
      "m.xml", "<M><M EntityID=\"8\" EntityTypeID=\"1\" NPI=\"\" " + provider + "/></M>")));
  ASSERT_TRUE(sync.ApplySyncMasterProviders(WriteFile(
      "m.xml", "<M><M EntityID=\"8\" EntityTypeID=\"2\" NPI=\"123\" " + provider + "/></M>")));
  EXPECT_EQ(Rows("SELECT EntityTypeID, EtinType, UseNPI, NPINumber, IsBilling, IsReferring, "
                 "ZipCode FROM MasterProviders"),
            "2|34|True|123|True|False|1|\n");
}

TEST_F(SyncFixture, SettingsComeFromTheFirstRecordOnlyAndNeverTheAccount) {
  CSyncData sync;
  auto log = std::make_shared<EventLog>();
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  ASSERT_TRUE(sync.ApplySyncCHSettings(
      WriteFile("s.xml",
                "<R><S A=\"1\" B=\"two\" sServer=\"evil.example\" ConnectionString=\"Data "
                "Source=/tmp/x\"/><S C=\"3\"/></R>")));
  EXPECT_EQ(Setting("A"), "1");
  EXPECT_EQ(Setting("B"), "two");
  EXPECT_FALSE(HasSetting("C"));
  EXPECT_EQ(Setting("sServer"), sim.Host());
  EXPECT_EQ(Setting("ConnectionString"), halcyra::demodata::ConnectionStringFor(database));
  EXPECT_EQ(Percents(*log, "task U 4 "), (std::vector<std::string>{"25", "50", "75", "100"}));
}

TEST_F(SyncFixture, CancelInTheMiddleKeepsTheTableConsistent) {
  // Last month's table, then this month's file, cancelled half way.
  ASSERT_TRUE(CSyncData().ApplySyncICD9Codes(
      WriteFile("old.xml", clearinghouse_sim::GenerateIcd9File(11, 2000))));
  const std::string old_rows = Rows("SELECT [Code], [Description] FROM Codes_ICD9 ORDER BY [Code]");
  const std::string path = WriteFile("new.xml", clearinghouse_sim::GenerateIcd9File(12, 2000));
  auto log = std::make_shared<EventLog>();
  log->cancel_when = [](const std::string& line) { return line == "task U 0 50"; };
  CSyncData sync;
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  EXPECT_FALSE(sync.ApplySyncICD9Codes(path));
  EXPECT_TRUE(FileExists(path));
  // Every code is either last month's or this month's, and none was lost.
  const long now = Count("Codes_ICD9");
  EXPECT_GE(now, 2000);
  EXPECT_NE(Rows("SELECT [Code], [Description] FROM Codes_ICD9 ORDER BY [Code]"), old_rows);
  log->cancel_when = nullptr;
  ASSERT_TRUE(sync.ApplySyncICD9Codes(path));
  EXPECT_EQ(Count("Codes_ICD9"), 2000);
  ASSERT_TRUE(CSyncData().ApplySyncICD9Codes(
      WriteFile("again.xml", clearinghouse_sim::GenerateIcd9File(11, 2000))));
  EXPECT_EQ(Rows("SELECT [Code], [Description] FROM Codes_ICD9 ORDER BY [Code]"), old_rows);
}

TEST_F(SyncFixture, KilledApplyLeavesTheDatabaseAsItWas) {
  ASSERT_TRUE(CSyncData().ApplySyncICD9Codes(
      WriteFile("old.xml", clearinghouse_sim::GenerateIcd9File(11, 5000))));
  const std::string old_rows = Rows("SELECT [Code], [Description] FROM Codes_ICD9 ORDER BY [Code]");
  const std::string path = WriteFile("new.xml", clearinghouse_sim::GenerateIcd9File(12, 5000));
  for (const char* at : {"task U 0 1", "task U 0 60", "task U 0 100"}) {
    SCOPED_TRACE(at);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      auto log = std::make_shared<EventLog>();
      log->cancel_when = [&](const std::string& line) {
        if (line == at) {
          (void)!write(ready[1], "x", 1);
          pause();
        }
        return false;
      };
      CSyncData sync;
      sync.SetEventHandler(log);
      sync.SetEnableEvents(true);
      sync.ApplySyncICD9Codes(path);
      _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(Scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Rows("SELECT [Code], [Description] FROM Codes_ICD9 ORDER BY [Code]"), old_rows);
    EXPECT_TRUE(FileExists(path));
  }
  ASSERT_TRUE(CSyncData().ApplySyncICD9Codes(path));
  EXPECT_EQ(Count("Codes_ICD9"), 5000);
}

TEST(GeneratedIcd10Codes, AreDistinctAndShapedAsX12CarriesThem) {
  const std::regex shape("[A-TV-Z][0-9]{2}[0-9A-Z]{0,4}");
  // The first edition starts with the bare categories; later ones have turned them over.
  const std::pair<int, std::set<std::size_t>> cases[] = {{1, {3, 4, 5, 6, 7}}, {12, {4, 5, 6, 7}}};
  for (const auto& [edition, expected_lengths] : cases) {
    SCOPED_TRACE(edition);
    pugi::xml_document file;
    ASSERT_TRUE(file.load_string(clearinghouse_sim::GenerateIcd10File(edition).c_str()));
    std::set<std::string> codes;
    std::set<std::size_t> lengths;
    for (pugi::xml_node record : file.document_element().children()) {
      const std::string code = record.attribute("ID").value();
      EXPECT_TRUE(std::regex_match(code, shape)) << code;
      EXPECT_STRNE(record.attribute("Ds").value(), "") << code;
      codes.insert(code);
      lengths.insert(code.size());
    }
    EXPECT_EQ(codes.size(), clearinghouse_sim::kIcd10Records);
    EXPECT_EQ(lengths, expected_lengths);
  }
  EXPECT_EQ(clearinghouse_sim::GenerateIcd10File(12, 50),
            clearinghouse_sim::GenerateIcd10File(12, 50));
}

TEST_F(SyncFixture, Icd10CodesFollowTheFileAndLeaveTheIcd9CodesAlone) {
  Db().Execute("INSERT INTO Codes_ICD9 ([Code], [Description]) VALUES ('460', 'Cold')");
  auto log = std::make_shared<EventLog>();
  CSyncData sync;
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  ASSERT_TRUE(
      sync.Apply(ST_ICD10, WriteFile("old.xml", clearinghouse_sim::GenerateIcd10File(11, 3000))));
  EXPECT_EQ(Percents(*log, "task U 5 ").back(), "100");
  const std::string path = WriteFile("new.xml", clearinghouse_sim::GenerateIcd10File(12, 3000));
  ASSERT_TRUE(sync.Apply(ST_ICD10, path));
  EXPECT_FALSE(FileExists(path));

  pugi::xml_document file;
  ASSERT_TRUE(file.load_string(clearinghouse_sim::GenerateIcd10File(12, 3000).c_str()));
  std::string expected;
  std::map<std::string, std::string> rows;
  for (pugi::xml_node record : file.document_element().children())
    rows[record.attribute("ID").value()] = record.attribute("Ds").value();
  for (const auto& [code, description] : rows) expected += code + "|" + description + "|\n";
  EXPECT_EQ(Rows("SELECT [Code], [Description] FROM Codes_ICD10 ORDER BY [Code] COLLATE BINARY"),
            expected);
  EXPECT_EQ(Rows("SELECT [Code], [Description] FROM Codes_ICD9"), "460|Cold|\n");

  // A bad record names the ICD-10 apply.
  const AutomationError error = ErrorOf(
      [&] { CSyncData().Apply(ST_ICD10, WriteFile("bad.xml", "<ICD10><C ID=\"A00\"/></ICD10>")); });
  EXPECT_EQ(error.number(), kObjectNotSet);
  EXPECT_EQ(error.source(), "ApplySyncICD10Codes");
  EXPECT_EQ(Count("Codes_ICD10"), 3000) << "codes the failed file did not reach stay";
}

TEST(ScramblePasswordTest, ReversesAndMapsEachCharacter) {
  EXPECT_EQ(ScramblePassword(""), "");
  const std::string scrambled = ScramblePassword("ab");
  ASSERT_EQ(scrambled.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), ('b' * 7u + 101u) % 255u);
  EXPECT_EQ(static_cast<unsigned char>(scrambled[1]), ('a' * 7u + 101u) % 255u);
  EXPECT_NE(ScramblePassword("Bayside#2026"), ScramblePassword("Bayside#2027"));
  EXPECT_EQ(ScramblePassword("Bayside#2026"), ScramblePassword("Bayside#2026"));
}

TEST(LanguageTextsTest, BothLanguagesAndNothingElse) {
  EXPECT_EQ(LanguageText("DM", LNG_ENGLISH), "Downloading Data... ");
  EXPECT_EQ(LanguageText("UM", LNG_SPANISH), "Actualizando Base de datos... ");
  EXPECT_EQ(LanguageText("CH", LNG_SPANISH), "Configuración de aplicacion");
  EXPECT_EQ(LanguageText("ES", LNG_SPANISH), "Error durante la Sincronización:");
  EXPECT_EQ(LanguageText("PC", LNG_ENGLISH), "Procedure Codes");
  EXPECT_EQ(LanguageText("DM", 2), "");
  EXPECT_EQ(LanguageText("XX", LNG_ENGLISH), "");
}
