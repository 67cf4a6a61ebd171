// Pictures of the configuration tool's windows over a small installation, one PNG per
// window and page, for a look by eye:  configtool_shots FOLDER [SUFFIX]
// Run under a display (or QT_QPA_PLATFORM=offscreen); QT_SCALE_FACTOR scales them.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <filesystem>
#include <iostream>

#include "configtool/FrmChangePassword.h"
#include "configtool/FrmConfig.h"
#include "configtool/FrmDocSettings.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"
#include "platform/ScrambledXml.h"

using namespace halcyra::configtool;

namespace {

void MakeInstallation(const std::string& home) {
  setenv("HALCYRA_HOME", home.c_str(), 1);
  halcyra::connector::CSettings settings;
  settings.SetServerName("ch.halcyra.example");
  settings.SetSSL(true);
  settings.SetUserName("practice1");
  settings.SetPassword("Bayside#2026");
  settings.SetLAN(false);
  settings.SetHangUp(true);
  settings.SettingsFile().SetTWSetting("sAccountName", "Bayside Family Practice");
  settings.SettingsFile().SetTWSetting("sEntityType", "I");
  pugi::xml_document servers;
  servers.load_string(
      "<Servers><Server Address=\"ch.halcyra.example\" Name=\"Halcyra Clearinghouse\"/>"
      "<Server Address=\"backup.halcyra.example\" Name=\"Halcyra Backup\"/></Servers>");
  halcyra::platform::SaveScrambledXml(home + "/Servers.qvl", servers);
  pugi::xml_document folders;
  folders.load_string(
      "<Folders>"
      "<Document ID=\"0\" Code=\"X12\" Name=\"X12 Interchange\" Standard=\"1\" "
      "RecNameAtt=\"@TransactionID_@InterchangeID.TXT\" RowDelimiter=\"~\" IsCatalog=\"0\" "
      "BodyFormat=\"0\" InputPath=\"/srv/halcyra/x12/in/\" OutputPath=\"/srv/halcyra/x12/out/\" "
      "HistoryPath=\"/srv/halcyra/x12/sent/\" LocalFileExt=\"*.x12\" FTPFileExt=\"*.*\" "
      "FTPInbound=\"inbound\" FTPOutbound=\"outbound\" FTPPassword=\"ftp#Pass1\" FTPPort=\"21\" "
      "FTPServer=\"ftp.practice.example\" FTPUserName=\"billing\"/>"
      "<Document ID=\"1\" Code=\"QVLNOTIFMSG\" Name=\"Halcyra Notification Message\" "
      "Standard=\"0\" RecNameAtt=\"EDI_@Date.TXT\" RowDelimiter=\"|\" IsCatalog=\"0\" "
      "BodyFormat=\"0\" InputPath=\"/srv/halcyra/notes/\" OutputPath=\"\" HistoryPath=\"\" "
      "LocalFileExt=\"*.*\" FTPFileExt=\"*.*\" FTPInbound=\"\" FTPOutbound=\"\" FTPPassword=\"\" "
      "FTPPort=\"21\" FTPServer=\"\" FTPUserName=\"\"/>"
      "<Document ID=\"3\" Code=\"REMITPDF\" Name=\"Remittance Advice (PDF)\" Standard=\"0\" "
      "RecNameAtt=\"EDI_@Date.TXT\" RowDelimiter=\"2\" IsCatalog=\"0\" BodyFormat=\"1\" "
      "InputPath=\"\" OutputPath=\"\" HistoryPath=\"\" LocalFileExt=\"*.*\" FTPFileExt=\"*.*\" "
      "FTPInbound=\"\" FTPOutbound=\"\" FTPPassword=\"\" FTPPort=\"21\" FTPServer=\"\" "
      "FTPUserName=\"\"/>"
      "</Folders>");
  halcyra::platform::SaveScrambledXml(home + "/Folders.qvl", folders, 0600);
}

bool Save(QWidget& window, const QString& folder, const QString& name, const QString& suffix) {
  window.show();
  QApplication::processEvents();
  const QString path = folder + "/" + name + (suffix.isEmpty() ? "" : "-" + suffix) + ".png";
  if (!window.grab().save(path)) {
    std::cerr << "cannot write " << path.toStdString() << "\n";
    return false;
  }
  std::cout << path.toStdString() << "\n";
  return true;
}

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::cerr << "usage: configtool_shots FOLDER [SUFFIX]\n";
    return 2;
  }
  const QString folder = argv[1];
  const QString suffix = argc > 2 ? argv[2] : "";
  QDir().mkpath(folder);
  char pattern[] = "/tmp/configtool-shots-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  MakeInstallation(pattern);

  bool ok = true;
  {
    FrmConfig config(MessageBoxes("Medora Prof."), false);
    if (!config.Load()) return 1;
    const char* names[] = {"config-account", "config-application", "config-integration"};
    for (int page = 0; page < 3; ++page) {
      config.Pages()->setCurrentIndex(page);
      ok = Save(config, folder, names[page], suffix) && ok;
    }
  }
  {
    // A stored server the server list does not name (set by `configure --server`).
    halcyra::connector::CSettings().SetServerName("ch2.retired.example:8443");
    FrmConfig config(MessageBoxes("Medora Prof."), false);
    if (!config.Load()) return 1;
    ok = Save(config, folder, "config-account-unlisted-server", suffix) && ok;
    halcyra::connector::CSettings().SetServerName("ch.halcyra.example");
  }
  {
    auto folders = halcyra::connector::DocumentSettingsFile::Load();
    FrmDocSettings editor{MessageBoxes("Medora Prof.")};
    editor.SetNode(folders.FindByCode("X12"));
    editor.DisplayData("I");
    ok = Save(editor, folder, "docsettings-directories", suffix) && ok;
    editor.Pages()->setCurrentIndex(FrmDocSettings::kFtpPage);
    ok = Save(editor, folder, "docsettings-ftp", suffix) && ok;
  }
  {
    FrmChangePassword password{MessageBoxes("Medora Prof.")};
    password.txtCurrent()->setText("Bayside#2026");
    ok = Save(password, folder, "changepassword", suffix) && ok;
  }
  std::filesystem::remove_all(pattern);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "configtool_shots: " << error.what() << "\n";
    return 1;
  } catch (...) {
    return 1;
  }
}
