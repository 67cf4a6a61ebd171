// The interactive synchronization with the real window server (offscreen) and the
// simulated clearinghouse.
#include "sync/CSyncDataInt.h"

#include <gtest/gtest.h>

#include "MsgBoxProbe.h"
#include "PrivateWindowServer.h"
#include "SyncFixture.h"
#include "platform/Wait.h"

using namespace halcyra::platform;
using namespace halcyra::sync;
using namespace halcyra::msgbox;

namespace {

struct WindowFixture : SyncFixture {
  PrivateWindowServer window_server;
};

// Watches the window at every yield of the synchronization.
struct WindowWatch {
  std::unique_ptr<MsgBoxProbe> probe;
  std::vector<WindowState> states;
  std::function<void(const WindowState&, MsgBoxProbe&)> act;
  int hook = 0;

  WindowWatch() {
    hook = AddDoEventsHook([this] {
      if (!probe) probe = std::make_unique<MsgBoxProbe>();
      states.push_back(probe->Inspect());
      if (act) act(states.back(), *probe);
    });
  }
  ~WindowWatch() { RemoveDoEventsHook(hook); }

  bool Saw(std::size_t line, const std::string& text) const {
    for (const auto& state : states)
      if (state.lines.size() > line && state.lines[line].text == text) return true;
    return false;
  }
  bool SawIcon(std::size_t line, int icon) const {
    for (const auto& state : states)
      if (state.lines.size() > line && state.lines[line].qualifier == icon) return true;
    return false;
  }
};

std::vector<std::string> Texts(const WindowState& state) {
  std::vector<std::string> texts;
  for (const auto& line : state.lines) texts.push_back(line.text);
  return texts;
}

}  // namespace

TEST_F(WindowFixture, ReducedCycleInSpanishLaysOutEightLines) {
  WindowWatch watch;
  auto sync = CreateObjectAs<CSyncDataInt>("QVClaimSyncProf.CSyncDataInt");
  sync->SetLanguage(LNG_SPANISH);
  ASSERT_TRUE(sync->SyncAllData(false));
  MsgBoxProbe probe;
  const WindowState state = probe.Inspect();
  EXPECT_EQ(Texts(state), (std::vector<std::string>{
                              "Descargando Datos... 100%", "Configuración de aplicacion",
                              "Entidades Relacionadas", "Maestro de Proveedores",
                              "Actualizando Base de datos... 100%", "Configuración de aplicacion",
                              "Entidades Relacionadas", "Maestro de Proveedores"}));
  EXPECT_TRUE(state.lines[0].bold);
  for (std::size_t i : {1u, 2u, 3u, 5u, 6u, 7u}) EXPECT_EQ(state.lines[i].qualifier, icqOK) << i;
  EXPECT_TRUE(watch.Saw(0, "Descargando Datos... 25%"));
  EXPECT_TRUE(watch.Saw(4, "Actualizando Base de datos... 50%"));
  EXPECT_TRUE(state.visible) << "the window is the caller's to close";
  EXPECT_EQ(Count("MasterProviders"), 3);
}

TEST_F(WindowFixture, FailedEntityDownloadShowsTheErrorAndTheCycleGoesOn) {
  CSyncDataInt sync;
  bool failed_once = false;
  {
    // Once the settings are downloaded, the next request (the entities) fails once.
    WindowWatch watch;
    watch.act = [&](const WindowState& state, MsgBoxProbe&) {
      if (state.lines.size() > 1 && state.lines[1].qualifier == icqOK && !failed_once) {
        failed_once = true;
        sim.SetFaults(
            {{"Page", "/qvlhipaaeng/QVClaimSyncProf.asp"}, {"Count", "1"}, {"Status", "500"}});
      }
    };
    ASSERT_TRUE(sync.SyncAllData());
    EXPECT_TRUE(watch.SawIcon(2, icqStop)) << "the entities download line showed the error";
  }
  MsgBoxProbe probe;
  const WindowState state = probe.Inspect();
  ASSERT_EQ(state.lines.size(), 14u);
  EXPECT_EQ(state.lines[2].text, "Related Entities");
  EXPECT_EQ(state.lines[5].text, "ICD10 Codes");
  EXPECT_EQ(state.lines[12].text, "ICD10 Codes");
  EXPECT_EQ(state.lines[12].qualifier, icqOK);
  EXPECT_EQ(state.details.rfind("Error during Synchronization:\r\nError Sending Syncrhonization "
                                "Request\r\nErrNo: 500",
                                0),
            0u)
      << state.details;
  EXPECT_EQ(state.lines[0].text, "Downloading Data... 100%");
  EXPECT_EQ(state.lines[7].text, "Updating Database... 100%");
  EXPECT_EQ(state.lines[9].qualifier, icqOK) << "the update downloaded the entities again";
  EXPECT_EQ(Count("Entities"), 4);
  EXPECT_EQ(Count("Codes_ProcedureCodes"), 16);
}

TEST_F(WindowFixture, CancelFromTheWindowStopsAtTheNextProgressEvent) {
  CSyncDataInt sync;
  {
    WindowWatch watch;
    // Closed once the ICD-9 codes are downloaded, during the procedure code download.
    watch.act = [](const WindowState& state, MsgBoxProbe& probe) {
      if (state.lines.size() > 4 && state.lines[4].qualifier == icqOK && state.visible)
        probe.Press("btnClose");
    };
    EXPECT_FALSE(sync.SyncAllData());
  }
  EXPECT_TRUE(sync.Cancelled());
  EXPECT_FALSE(HasSetting("sLastSyncDate"));
  EXPECT_EQ(Count("Codes_ProcedureCodes"), 0);
  EXPECT_EQ(Count("Codes_ICD9"), 0) << "the update phase never started";
  // The flag stays: a later run stops at its first progress event.
  sim.ClearReceived();
  EXPECT_FALSE(sync.SyncAllData());
  EXPECT_TRUE(sim.Received("/qvlhipaaeng/QVClaimSyncProf.asp").empty());
}
