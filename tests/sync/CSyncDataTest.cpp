// Synchronization requests and cycles against the simulated clearinghouse and a real
// claims database.
#include <gtest/gtest.h>

#include <algorithm>

#include "ErrorOf.h"
#include "SyncFixture.h"
#include "connector/CSettings.h"
#include "platform/ComponentRegistry.h"
#include "platform/database/JetDate.h"
#include "sync/ScramblePassword.h"
#include "sync/SyncTasks.h"

using namespace halcyra::platform;
using namespace halcyra::sync;
using namespace halcyra::connector;

namespace {

const char* kSyncPage = "/qvlhipaaeng/QVClaimSyncProf.asp";

std::vector<std::string> Expected(std::initializer_list<const char*> lines) {
  return {lines.begin(), lines.end()};
}

}  // namespace

TEST_F(SyncFixture, FullCycleAppliesEveryTaskAndRecordsItsEndTime) {
  auto sync = CreateObjectAs<CSyncData>("QVClaimSyncProf.CSyncData");
  auto log = std::make_shared<EventLog>();
  sync->SetEventHandler(log);
  sync->SetEnableEvents(true);
  const std::string started = database::StorageText(database::LocalNow());
  ASSERT_TRUE(sync->SyncAllData());

  EXPECT_EQ(log->Starting("overall"),
            Expected({"overall D 0", "overall D 5", "overall D 15", "overall D 30", "overall D 55",
                      "overall D 80", "overall D 100", "overall U 0", "overall U 5", "overall U 15",
                      "overall U 30", "overall U 55", "overall U 80", "overall U 100"}));
  EXPECT_TRUE(log->Starting("error").empty()) << log->Starting("error").front();

  // A new installation asks for everything, in the attribute order of the request.
  const auto requests = sim.Received(kSyncPage);
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].body,
            "<Req RequestID=\"5\" LastUpdate=\"2001-01-01 00:00:00\" UN=\"practice1\" PB=\"1\"/>");
  EXPECT_NE(requests[3].body.find("RequestID=\"1\""), std::string::npos);
  EXPECT_NE(requests[4].body.find("RequestID=\"6\""), std::string::npos);

  EXPECT_EQ(Count("Codes_ICD9"), 20);
  EXPECT_EQ(Count("Codes_ICD10"), 21);
  EXPECT_EQ(Scalar("SELECT [Description] FROM Codes_ICD10 WHERE [Code] = 'g20a1'"),
            "Parkinson's disease without dyskinesia, without mention of fluctuations");
  EXPECT_EQ(Count("Codes_ProcedureCodes"), 16);
  EXPECT_EQ(Scalar("SELECT [Level] FROM Codes_ProcedureCodes WHERE [Code] = 'J1100'"), "2");
  EXPECT_EQ(Count("Entities"), 4);
  EXPECT_EQ(Count("MasterProviders"), 3);
  EXPECT_EQ(Rows("SELECT ProviderID, EtinType, UseNPI, NPINumber, [Name] FROM MasterProviders "
                 "ORDER BY ProviderID"),
            "2001|24|True|1467543210|Bayside Family Practice|\n"
            "2002|34|True|1588667720|Reyes, Daniel|\n"
            "2003|34|False||O'Connor, Grace|\n");
  EXPECT_EQ(Scalar("SELECT SwitchID FROM Entities WHERE EntityID = 1"), "0");
  EXPECT_EQ(Rows("SELECT UserID, EntityID, Username, [Password], [Name] FROM Users"),
            "501|1001|practice1|" + ScramblePassword(kPassword) + "|Maria Lopez|\n");

  EXPECT_EQ(Setting("CHIdentifier"), "HALCYRA01");
  EXPECT_FALSE(HasSetting("CHIdentifierQual"));
  EXPECT_EQ(Setting("DefaultIdentifier"), "593456789");
  EXPECT_EQ(Setting("DefaultETIN"), "593456789");
  EXPECT_EQ(Setting("ExtendedPlan"), "False");
  EXPECT_EQ(Setting("SupportSite"), "https://support.halcyra.example");
  EXPECT_FALSE(HasSetting("Changed")) << "the server's change dates stay on the server";

  const std::string finished = Setting("sLastSyncDate");
  EXPECT_GE(finished, started);
  EXPECT_LE(finished, database::StorageText(database::LocalNow()));
  for (SYNC_TASKS task : AllTasks())
    EXPECT_FALSE(FileExists(CSyncData::TaskFile(task))) << "applied files are deleted";
}

TEST_F(SyncFixture, LaterCyclesAskOnlyForWhatChangedSinceTheLastCompleteOne) {
  ASSERT_TRUE(CSyncData().SyncAllData());
  const std::string first = Setting("sLastSyncDate");
  const std::string created = Scalar("SELECT CreationDate FROM Entities WHERE EntityID = 1001");
  // The practice renames a code locally; the server's code table has not changed since.
  Db().Execute("UPDATE Codes_ICD9 SET [Description] = 'local' WHERE [Code] = '460'");
  // One entity changes at the server after the first cycle.
  ServeFile("entities.xml",
            "<Entities><E Changed=\"2099-01-01 00:00:00\" "
            "EntityID=\"1001\" EntityTypeID=\"2\" IdentifierCode=\"P\" Identifier=\"593456789\" "
            "IdentifierType=\"ZZ\" ApplicationID=\"MEDORA\" SSN=\"\" ETIN=\"593456789\" "
            "StrName=\"Bayside Family Practice\" LastName=\"Bayside Family Practice\" "
            "FirstName=\"\" MiddleName=\"\" NamePrefix=\"\" NameSuffix=\"\" AccountName=\"Bayside "
            "Family Practice\" ProviderTypeID=\"1\" TaxonomyCode=\"207Q00000X\" "
            "AddressLine1=\"12 New Street\" AddressLine2=\"\" City=\"Clearwater\" State=\"FL\" "
            "Zip=\"33755\" Country=\"US\" PlanID=\"\" SwitchID=\"\" BillingProviderID=\"2001\" "
            "EActive=\"True\" PayToProviderID=\"\" ProvidesEligibility=\"0\" "
            "ExtendedPlan=\"True\" UserID=\"777\" UName=\"Maria Lopez-Reyes\" UPhone=\"\" "
            "UEmail=\"\" UserTypeID=\"2\" URestrictionsList=\"\" UBlocked=\"0\" UActive=\"1\" "
            "UserExpirationDate=\"2028-12-31 00:00:00\" UInactivityDaysCount=\"90\" "
            "UIsWebUser=\"0\" UMustChangePwd=\"False\"/><E Changed=\"2026-01-01 00:00:00\" "
            "EntityID=\"5\"/></Entities>");
  sim.ClearReceived();

  CSyncData later;
  EXPECT_EQ(later.LastSyncDate(), first);
  ASSERT_TRUE(later.SyncAllData());
  for (const auto& request : sim.Received(kSyncPage))
    EXPECT_NE(request.body.find("LastUpdate=\"" + first + "\""), std::string::npos);
  EXPECT_EQ(Scalar("SELECT [Description] FROM Codes_ICD9 WHERE [Code] = '460'"), "local")
      << "an unchanged code table comes empty and leaves the table alone";
  EXPECT_EQ(Count("Codes_ICD9"), 20);
  EXPECT_EQ(Scalar("SELECT AddressLine1 FROM Entities WHERE EntityID = 1001"), "12 New Street");
  EXPECT_EQ(Scalar("SELECT CreationDate FROM Entities WHERE EntityID = 1001"), created);
  EXPECT_EQ(Rows("SELECT UserID, [Name], UserExpirationDate FROM Users"),
            "501|Maria Lopez-Reyes|2028-12-31 00:00:00|\n")
      << "the user is updated; its ID stays";
  EXPECT_EQ(Setting("ExtendedPlan"), "True");
  EXPECT_EQ(Count("Entities"), 4) << "the old record (without its attributes) was not sent";
  EXPECT_GT(Setting("sLastSyncDate"), std::string("2026"));
}

TEST_F(SyncFixture, AnEmptyCodeTableAsksForEverythingWhateverTheLastSyncDate) {
  ASSERT_TRUE(CSyncData().SyncAllData());
  const std::string first = Setting("sLastSyncDate");
  // As a database upgrade leaves it: the new table empty, the sync date already set.
  Db().Execute("DELETE FROM Codes_ICD10");
  sim.ClearReceived();
  ASSERT_TRUE(CSyncData().SyncTasks({ST_ICD10, ST_ICD9, ST_ENTITIES}));
  const auto requests = sim.Received(kSyncPage);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].body.find("LastUpdate=\"" + first + "\""), std::string::npos)
      << requests[0].body;
  EXPECT_NE(requests[1].body.find("LastUpdate=\"" + first + "\""), std::string::npos)
      << "a filled code table asks only for changes: " << requests[1].body;
  EXPECT_NE(requests[2].body.find("RequestID=\"6\" LastUpdate=\"2001-01-01 00:00:00\""),
            std::string::npos)
      << requests[2].body;
  EXPECT_EQ(Count("Codes_ICD10"), 21);
  EXPECT_EQ(Setting("sLastSyncDate"), first) << "not every task ran";
}

TEST_F(SyncFixture, ReducedCycleLeavesTheCodesAndTheSyncDateAlone) {
  auto log = std::make_shared<EventLog>();
  CSyncData sync;
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  ASSERT_TRUE(sync.SyncAllData(false));
  EXPECT_EQ(log->Starting("overall"),
            Expected({"overall D 0", "overall D 25", "overall D 50", "overall D 100", "overall U 0",
                      "overall U 25", "overall U 50", "overall U 100"}));
  EXPECT_EQ(sim.Received(kSyncPage).size(), 3u);
  EXPECT_EQ(Count("Codes_ICD9"), 0);
  EXPECT_EQ(Count("MasterProviders"), 3);
  // The code tables were not asked for: the next full cycle must still ask from the
  // old date, or their changes in between would be missed.
  EXPECT_FALSE(HasSetting("sLastSyncDate"));
}

// Overall progress after each task of a chosen cycle: equal steps, the last exactly 100.
TEST_F(SyncFixture, ChosenTasksMoveTheProgressInEqualStepsTo100) {
  struct Case {
    std::vector<SYNC_TASKS> tasks;
    std::vector<const char*> steps;  // per phase, after 0
  } cases[] = {
      {{ST_ENTITIES}, {"100"}},
      {{ST_PROC_CODES, ST_ICD9}, {"50", "100"}},
      {{ST_MASTER_PROV, ST_CH_SETTINGS, ST_ENTITIES}, {"33.333333", "66.666667", "100"}},
      {{ST_ICD9, ST_ENTITIES, ST_CH_SETTINGS, ST_MASTER_PROV}, {"25", "50", "75", "100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tasks.size());
    auto log = std::make_shared<EventLog>();
    CSyncData sync;
    sync.SetEventHandler(log);
    sync.SetEnableEvents(true);
    ASSERT_TRUE(sync.SyncTasks(c.tasks));
    std::vector<std::string> expected;
    for (const char* phase : {"D", "U"}) {
      expected.push_back(std::string("overall ") + phase + " 0");
      for (const char* step : c.steps)
        expected.push_back(std::string("overall ") + phase + " " + step);
    }
    EXPECT_EQ(log->Starting("overall"), expected);
    EXPECT_TRUE(log->Starting("error").empty());
  }
}

TEST_F(SyncFixture, OnlyEveryTaskChosenIsAFullCycleThatRecordsItsEndTime) {
  auto log = std::make_shared<EventLog>();
  CSyncData sync;
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  ASSERT_TRUE(sync.SyncTasks(
      {ST_PROC_CODES, ST_ICD9, ST_CH_SETTINGS, ST_ENTITIES, ST_MASTER_PROV, ST_ICD9}));
  EXPECT_EQ(log->Starting("overall D"),
            Expected({"overall D 0", "overall D 20", "overall D 40", "overall D 60", "overall D 80",
                      "overall D 100"}));
  EXPECT_EQ(Count("Codes_ICD10"), 0);
  EXPECT_FALSE(HasSetting("sLastSyncDate")) << "the ICD-10 codes were not asked for";

  std::vector<SYNC_TASKS> every = AllTasks();
  std::reverse(every.begin(), every.end());
  log->lines.clear();
  ASSERT_TRUE(sync.SyncTasks(every));
  EXPECT_EQ(log->Starting("overall D"),
            Expected({"overall D 0", "overall D 5", "overall D 15", "overall D 30", "overall D 55",
                      "overall D 80", "overall D 100"}));
  EXPECT_EQ(Count("Codes_ICD10"), 21);
  EXPECT_TRUE(HasSetting("sLastSyncDate"));
}

TEST_F(SyncFixture, CancelsStopWhereTheListenerSaysSo) {
  {
    // Cancelling the first overall event downloads nothing.
    auto log = std::make_shared<EventLog>();
    log->cancel_when = [](const std::string& line) { return line == "overall D 0"; };
    CSyncData sync;
    sync.SetEventHandler(log);
    sync.SetEnableEvents(true);
    EXPECT_FALSE(sync.SyncAllData());
    EXPECT_TRUE(sim.Received(kSyncPage).empty());
  }
  {
    // Cancelling a download's start skips it; its apply downloads again.
    auto log = std::make_shared<EventLog>();
    log->cancel_when = [](const std::string& line) { return line == "task D 2 0"; };
    CSyncData sync;
    sync.SetEventHandler(log);
    sync.SetEnableEvents(true);
    EXPECT_EQ(sync.SyncEntities(), "False");
    EXPECT_TRUE(sim.Received(kSyncPage).empty());
    log->cancel_when = nullptr;
    ASSERT_TRUE(sync.ApplySyncEntities("False"));
    EXPECT_EQ(sim.Received(kSyncPage).size(), 1u);
    EXPECT_EQ(Count("Entities"), 4);
  }
}

TEST_F(SyncFixture, DownloadFailuresRaiseOrReport) {
  struct Case {
    std::map<std::string, std::string> faults;
    std::int32_t number;
    std::string starts;
  } cases[] = {
      {{{"Status", "500"}},
       kSyncRequestFailed,
       "Error Sending Syncrhonization Request\r\nErrNo: 500"},
      {{{"Refuse", "1"}},
       kSyncRequestFailed,
       "Error Sending Syncrhonization Request\r\nErrNo: 401"},
      {{{"NotXml", "1"}}, kInvalidSyncReply, "Invalid Server Response\r\n"},
      {{{"EC", "5"}, {"ED", "The user name does not match the account"}},
       kSyncRequestRefused,
       "Synchronization Request Refused\r\nErrorCode: 5, ErrorDescription: The user name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starts);
    sim.SetFaults(c.faults);
    CSyncData sync;
    const AutomationError error = ErrorOf([&] { sync.SyncICD9Codes(); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.source(), "SendRequest");
    EXPECT_EQ(error.description().rfind(c.starts, 0), 0u) << error.description();
    EXPECT_FALSE(FileExists(CSyncData::TaskFile(ST_ICD9)));

    // With events the error is reported and the result is "False".
    auto log = std::make_shared<EventLog>();
    sync.SetEventHandler(log);
    sync.SetEnableEvents(true);
    EXPECT_EQ(sync.SyncICD9Codes(), "False");
    ASSERT_EQ(log->Starting("error").size(), 1u);
    EXPECT_EQ(log->Starting("error")[0].rfind("error D 0 " + c.starts, 0), 0u);
    sim.ClearFaults();
  }
  // An unreachable server.
  CSettings().SetServerName("127.0.0.1:1");
  EXPECT_EQ(ErrorOf([] { CSyncData().SyncICD9Codes(); }).number(), kSyncRequestFailed);
}

TEST_F(SyncFixture, FailedEntityDownloadIsReportedAndTheCycleGoesOn) {
  sim.SetFaults({{"Page", kSyncPage}, {"Count", "2"}, {"Status", "503"}});
  auto log = std::make_shared<EventLog>();
  CSyncData sync;
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  // Settings and entities fail once each; their applies download them again.
  EXPECT_TRUE(sync.SyncAllData());
  EXPECT_EQ(log->Starting("error").size(), 2u);
  EXPECT_EQ(log->Starting("error D 2").size(), 1u);
  EXPECT_EQ(Count("Entities"), 4);
  EXPECT_TRUE(HasSetting("sLastSyncDate"));
}

TEST_F(SyncFixture, FailedApplyEndsTheCycleWithoutASyncDate) {
  ServeFile("masterproviders.xml", "<MasterProviders><M EntityID=\"9\"/></MasterProviders>");
  auto log = std::make_shared<EventLog>();
  CSyncData sync;
  sync.SetEventHandler(log);
  sync.SetEnableEvents(true);
  EXPECT_FALSE(sync.SyncAllData());
  ASSERT_EQ(log->Starting("error").size(), 1u);
  EXPECT_EQ(
      log->Starting("error")[0].rfind("error U 3 Object variable or With block variable "
                                      "not set: attribute 'Identifier' of record 1 is missing",
                                      0),
      0u)
      << log->Starting("error")[0];
  EXPECT_EQ(log->lines.back().rfind("error U 3", 0), 0u) << "nothing runs after the failed apply";
  EXPECT_FALSE(HasSetting("sLastSyncDate"));
  EXPECT_TRUE(FileExists(CSyncData::TaskFile(ST_MASTER_PROV))) << "the failed file stays";
  EXPECT_EQ(Count("Entities"), 4) << "the tasks before it stay applied";

  // With events off the same error reaches the caller, unchanged.
  const AutomationError error = ErrorOf([] { CSyncData().SyncAllData(); });
  EXPECT_EQ(error.number(), kObjectNotSet);
  EXPECT_EQ(error.source(), "ApplySyncMasterProviders");

  // Once the server is right again the next cycle completes.
  std::filesystem::remove(sim.StateFolder() + "/sync/masterproviders.xml");
  EXPECT_TRUE(CSyncData().SyncAllData());
  EXPECT_EQ(Count("MasterProviders"), 3);
}
