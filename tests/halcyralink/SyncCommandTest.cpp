// The sync command against the simulated clearinghouse, in the terminal window.
#include <gtest/gtest.h>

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
  ProgramRun run = Run("sync --console --language es");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* text : {"Descargando Datos... 5%", "Códigos ICD9", "Códigos de Procedimientos",
                           "Actualizando Base de datos... 100%", "synchronized"})
    EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
  EXPECT_EQ(Count("Codes_ICD9"), 20);

  run = Run("sync --console --task icd9 --task bogus");
  EXPECT_NE(run.status, 0);
  sim.SetFaults({{"Status", "500"}});
  run = Run("sync --console --task providers");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Error during Synchronization:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("not synchronized"), std::string::npos) << run.output;
}
