// The sync command against the simulated clearinghouse, in the terminal window.
#include <gtest/gtest.h>

#include <regex>

#include "PracticeSimulator.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "platform/database/Connection.h"

namespace {

struct SyncCommand : ::testing::Test {
  PracticeSimulator sim;
  TempFolder home;

  ProgramRun Run(const std::string& arguments, const std::string& input = {}) {
    return RunInHome(home.path(), arguments, input);
  }
  long Count(const std::string& table) {
    halcyra::platform::database::Connection connection("Data Source=" + home.File("claims.db"));
    return std::stol(connection.OpenRecordset("SELECT COUNT(*) FROM " + table).Field(0));
  }
};

}  // namespace

TEST_F(SyncCommand, SynchronizesInSpanishThenSelectedTasks) {
  ASSERT_EQ(Run("create-database --database '" + home.File("claims.db") + "' --claims 3").status,
            0);
  ASSERT_EQ(Run("configure --server " + sim.Host() + " --user " + kUser + " --password-stdin",
                std::string(kPassword) + "\n")
                .status,
            0);
  ProgramRun run = Run("sync --console --language es --progress");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* text :
       {"Descargando Datos... 5%", "Códigos ICD9", "Códigos ICD10", "Códigos de Procedimientos",
        "Actualizando Base de datos... 100%", "synchronized"})
    EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
  EXPECT_EQ(Count("Codes_ICD9"), 20);
  EXPECT_EQ(Count("Codes_ICD10"), 21);

  run = Run("sync --console --task icd9 --task bogus");
  EXPECT_NE(run.status, 0);

  // Without a terminal: nothing on success, one line on failure naming the first cause.
  run = Run("sync --console --task icd9");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  sim.SetFaults({{"Status", "500"}});
  run = Run("sync --console --task providers");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::regex_match(
      run.err, std::regex("halcyralink: sync failed: the clearinghouse at " + sim.Host() +
                          " answered with an error \\(HTTP 500\\); [^\n]+\n")))
      << run.err;
  run = Run("sync --console --task providers --progress");
  EXPECT_NE(run.output.find("Error during Synchronization:"), std::string::npos) << run.output;
}
