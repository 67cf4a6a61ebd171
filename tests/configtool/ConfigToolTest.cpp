// The configuration dialog, the document settings editor and the password window on
// the offscreen platform, driven as a person does (typing, clicking, access keys),
// with the simulated clearinghouse behind "Refresh" and "&Change Password".
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "InstallationHome.h"
#include "ModalWindows.h"
#include "PracticeSimulator.h"
#include "TempFolder.h"
#include "configtool/CConfig.h"
#include "configtool/FrmChangePassword.h"
#include "configtool/FrmConfig.h"
#include "configtool/FrmDocSettings.h"
#include "configtool/ucChooseDir.h"
#include "configtool/ucValuedCombo.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"
#include "gui/Twips.h"
#include "platform/ComponentRegistry.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/ScrambledXml.h"
#include "settings/CTWSettFile.h"

using namespace halcyra::configtool;
using halcyra::connector::CSettings;
using halcyra::connector::DocumentSettingsFile;
using halcyra::gui::Px;
namespace fs = std::filesystem;
namespace platform = halcyra::platform;

namespace {

constexpr const char* kTitle = "Medora Prof.";

struct ShownBox {
  QMessageBox::Icon icon;
  QString title;
  QString text;
};

// Answers every message box that opens (with its OK button, as the user would) and
// keeps what it showed, so that no test waits on a box nobody closes.
class BoxWatcher {
 public:
  BoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box->property("answered").toBool()) return;
      box->setProperty("answered", true);
      shown_.push_back({box->icon(), box->windowTitle(), box->text()});
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    timer_.start(1);
  }
  const std::vector<ShownBox>& Shown() const { return shown_; }
  // The texts shown since the last call.
  QStringList Take() {
    QStringList texts;
    for (const ShownBox& box : shown_) texts << box.text;
    shown_.clear();
    return texts;
  }

 private:
  QTimer timer_;
  std::vector<ShownBox> shown_;
};

void Show(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

void Type(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

// On the box or dot of a check box or option (its middle may lie past its caption).
void Click(QAbstractButton* button) {
  const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                    indicator ? QPoint(6, button->height() / 2) : QPoint());
}

// Alt and the underlined letter. The button is pressed at once and clicked when it is
// let go, a moment later: wait for what the click does with QTRY_.
void AccessKey(QWidget& window, Qt::Key letter) {
  QTest::keyClick(&window, letter, Qt::AltModifier);
}

// Whatever the window's layout needs fits in the window: nothing is cut off.
void CheckNothingCutOff(QWidget& window) {
  QVERIFY(window.layout());
  const QSize needed = window.layout()->minimumSize();
  QVERIFY2(needed.width() <= window.width() && needed.height() <= window.height(),
           qPrintable(QString("needs %1x%2, has %3x%4")
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(window.width())
                          .arg(window.height())));
}

void CheckLook(QWidget& window, const char* title, int width_twips, int height_twips) {
  QCOMPARE(window.windowTitle(), QString(title));
  QCOMPARE(window.size(), QSize(Px(width_twips), Px(height_twips)));
  QCOMPARE(window.minimumSize(), window.maximumSize());
  QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(!window.windowIcon().isNull());
  QCOMPARE(window.palette().color(QPalette::Window), QColor(236, 236, 236));
  for (QPushButton* button : window.findChildren<QPushButton*>())
    QCOMPARE(button->palette().color(QPalette::Button), QColor(199, 209, 222));
  for (QLineEdit* field : window.findChildren<QLineEdit*>())
    if (field->echoMode() == QLineEdit::Password)
      QVERIFY(field->styleSheet().contains("lineedit-password-character: 42"));
  CheckNothingCutOff(window);
}

std::string Setting(const char* key) {
  try {
    return halcyra::settings::CTWSettFile().GetTWSetting(key);
  } catch (const platform::AutomationError&) {
    return "(missing)";
  }
}

void WriteServers(const std::vector<std::pair<std::string, std::string>>& servers) {
  pugi::xml_document list;
  pugi::xml_node root = list.append_child("Servers");
  for (const auto& [address, name] : servers) {
    pugi::xml_node server = root.append_child("Server");
    server.append_attribute("Address") = address.c_str();
    server.append_attribute("Name") = name.c_str();
  }
  platform::SaveScrambledXml(platform::ComponentFolder() + "/Servers.qvl", list);
}

// Two documents as the document list leaves them, the second one configured.
void WriteFolders() {
  pugi::xml_document folders;
  folders.load_string(
      "<Folders>"
      "<Document ID=\"0\" Code=\"X12\" Name=\"X12 Interchange\" Standard=\"1\" "
      "RecNameAtt=\"@TransactionID_@InterchangeID.TXT\" RowDelimiter=\"~\" IsCatalog=\"0\" "
      "BodyFormat=\"0\" InputPath=\"\" OutputPath=\"\" HistoryPath=\"\" LocalFileExt=\"*.*\" "
      "FTPFileExt=\"*.*\" FTPInbound=\"\" FTPOutbound=\"\" FTPPassword=\"\" FTPPort=\"21\" "
      "FTPServer=\"\" FTPUserName=\"\"/>"
      "<Document ID=\"1\" Code=\"QVLNOTIFMSG\" Name=\"Notification Message\" Standard=\"0\" "
      "RecNameAtt=\"EDI_@Date.TXT\" RowDelimiter=\"|\" IsCatalog=\"0\" BodyFormat=\"0\" "
      "InputPath=\"/srv/in/\" OutputPath=\"/srv/out/\" HistoryPath=\"\" LocalFileExt=\"*.txt\" "
      "Compact=\"1\" FTPFileExt=\"*.*\" FTPInbound=\"up\" FTPOutbound=\"down\" "
      "FTPPassword=\"ftp#Pass1\" FTPPort=\"2121\" FTPServer=\"ftp.example\" "
      "FTPUserName=\"ftpuser\"/>"
      "</Folders>");
  platform::SaveScrambledXml(DocumentSettingsFile::DefaultPath(), folders, 0600);
}

std::string Xml(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

QTreeWidgetItem* DocumentNode(FrmConfig& dialog, const QString& name) {
  for (int i = 0; i < dialog.tvDocuments()->topLevelItemCount(); ++i)
    if (dialog.tvDocuments()->topLevelItem(i)->text(0) == name)
      return dialog.tvDocuments()->topLevelItem(i);
  return nullptr;
}

void DoubleClick(QTreeWidget* tree, QTreeWidgetItem* item) {
  tree->scrollToItem(item);
  const QPoint at = tree->visualItemRect(item).center();
  // As the mouse sends it: press, release, then the second press as a double click.
  QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

class ConfigToolTest : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallationHome> home_;
  std::unique_ptr<BoxWatcher> boxes_;

  std::string SettingsFile() const { return home_->File("Settings.tws"); }
  std::string FoldersFile() const { return home_->File("Folders.qvl"); }

  // An installation whose account uses `server`, listed with another server.
  void Install(const std::string& server = "ch.halcyra.example") {
    CSettings settings;
    settings.SetServerName(server);
    settings.SetSSL(true);
    settings.SetUserName(kUser);
    settings.SetPassword(kPassword);
    WriteServers({{"backup.halcyra.example", "Halcyra Backup"}, {server, "Halcyra Main"}});
  }

 private slots:
  void init() {
    home_ = std::make_unique<InstallationHome>();
    boxes_ = std::make_unique<BoxWatcher>();
  }
  void cleanup() {
    boxes_.reset();
    home_.reset();
  }

  void passwordWindowLooksAndKeys() {
    FrmChangePassword window{MessageBoxes(kTitle)};
    CheckLook(window, "Change Password", 4800, 2520);
    QVERIFY(window.btnOk()->isDefault());
    QCOMPARE(window.btnOk()->text(), QString("&Ok"));
    QCOMPARE(window.btnCancel()->text(), QString("&Cancel"));
    for (QLineEdit* field : {window.txtCurrent(), window.txtNew(), window.txtConfirmation()})
      QCOMPARE(field->echoMode(), QLineEdit::Password);

    // Esc cancels; Alt+O confirms; Enter is the default button's.
    Show(window);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.IsOk());

    window.SetUserName(kUser);
    Show(window);
    Type(window.txtCurrent(), kPassword);
    Type(window.txtNew(), "Harbor#2027");
    Type(window.txtConfirmation(), "Harbor#2027");
    AccessKey(window, Qt::Key_O);
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(boxes_->Take().isEmpty());
    QVERIFY(window.IsOk());
    QCOMPARE(window.NewPassword(), QString("Harbor#2027"));

    FrmChangePassword again{MessageBoxes(kTitle)};
    again.SetUserName(kUser);
    Show(again);
    Type(again.txtCurrent(), kPassword);
    Type(again.txtNew(), "Harbor#2027");
    Type(again.txtConfirmation(), "Harbor#2027");
    QTest::keyClick(again.txtConfirmation(), Qt::Key_Return);
    QVERIFY(again.IsOk());
  }

  void passwordWindowRefuses_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank current") << "   "
                                   << "Harbor#2027"
                                   << "Harbor#2027"
                                   << "You must specify the old password";
    QTest::newRow("no new") << kPassword << "  "
                            << "  "
                            << "You must specify a new password";
    QTest::newRow("confirmation differs in case")
        << kPassword << "Harbor#2027"
        << "harbor#2027"
        << "The new password and it's confirmation must match!";
    QTest::newRow("the user ID") << kPassword << kUser << kUser
                                 << "The new password must be different than the User ID.";
    QTest::newRow("too short") << kPassword << "Ab#1"
                               << "Ab#1"
                               << "The new password must contain at least 6 characters.";
    QTest::newRow("the old one") << kPassword << kPassword << kPassword
                                 << "The new password must be different than the old one.";
    QTest::newRow("a blank") << kPassword << "Harbor 2027"
                             << "Harbor 2027"
                             << "Passwords can not contain white spaces.";
    QTest::newRow("invalid character") << kPassword << "Harbor!2027"
                                       << "Harbor!2027"
                                       << "The new password contains invalid characters.";
    QTest::newRow("one group") << kPassword << "harborside"
                               << "harborside"
                               << "The new password must contain characters \nfrom 3 of the "
                                  "following Groups: \nlower case, upper case, numbers and "
                                  "special characters.";
  }
  void passwordWindowRefuses() {
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    FrmChangePassword window{MessageBoxes(kTitle)};
    window.SetUserName(kUser);
    Show(window);
    Type(window.txtCurrent(), current);
    Type(window.txtNew(), fresh);
    Type(window.txtConfirmation(), confirmation);
    Click(window.btnOk());
    QCOMPARE(boxes_->Shown().size(), std::size_t{1});
    QCOMPARE(boxes_->Shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes_->Shown()[0].title, QString(kTitle));
    QCOMPARE(boxes_->Shown()[0].text, message);
    QVERIFY(window.isVisible());
    QVERIFY(!window.IsOk());
  }

  void valuedListIsReadAndSetByValue() {
    ucValuedCombo list;
    list.AddItem("CRLF", "2");
    list.AddItem("~", "~");
    list.AddItem("(Other)", "");
    QVERIFY(!list.isEditable());
    QVERIFY(list.SetValue("~"));
    QCOMPARE(list.currentText(), QString("~"));
    QCOMPARE(list.Value(), QString("~"));
    QVERIFY(!list.SetValue("|"));
    QVERIFY(!list.HasValue());
    QCOMPARE(list.Value(), QString());
    QVERIFY(list.SetValue(""));
    QCOMPARE(list.currentText(), QString("(Other)"));
    QVERIFY(list.SetValue("2"));
    QCOMPARE(list.currentText(), QString("CRLF"));
  }

  void editorShowsTheDocument() {
    WriteFolders();
    DocumentSettingsFile folders = DocumentSettingsFile::Load();
    FrmDocSettings editor{MessageBoxes(kTitle)};
    CheckLook(editor, "Documents Settings", 7560, 5400);
    editor.SetNode(folders.FindByCode("QVLNOTIFMSG"));
    editor.DisplayData("P");
    QCOMPARE(editor.lblName()->text(), QString("Notification Message"));
    QVERIFY(editor.lblName()->font().bold());
    QCOMPARE(editor.Pages()->tabText(0), QString("Directories"));
    QCOMPARE(editor.Pages()->tabText(1), QString("FTP"));
    QVERIFY(!editor.Pages()->isTabVisible(FrmDocSettings::kFtpPage));
    QCOMPARE(editor.txtInbound()->text(), QString("/srv/in/"));
    QCOMPARE(editor.txtOutbound()->text(), QString("/srv/out/"));
    QCOMPARE(editor.txtFileName()->text(), QString("EDI_@Date.TXT"));
    QCOMPARE(editor.txtSendFiles()->text(), QString("*.txt"));
    QVERIFY(editor.chkCompact()->isChecked());
    // A delimiter the list does not offer: "(Other)" with the delimiter beside it.
    QCOMPARE(editor.cboDelimiter()->currentText(), QString("(Other)"));
    QCOMPARE(editor.txtOther()->text(), QString("|"));
    QVERIFY(editor.txtOther()->isEnabled());
    QCOMPARE(editor.txtFtpPassword()->text(), QString("ftp#Pass1"));
    QCOMPARE(editor.txtFtpConfirmation()->text(), QString("ftp#Pass1"));
    QCOMPARE(editor.txtFtpPort()->text(), QString("2121"));
    QStringList delimiters;
    for (int i = 0; i < editor.cboDelimiter()->count(); ++i)
      delimiters << editor.cboDelimiter()->itemText(i);
    QCOMPARE(delimiters,
             QStringList({"(Other)", "CRLF", "CR", "LF", "CR + LF", "~", "'", "+", "*"}));

    FrmDocSettings x12{MessageBoxes(kTitle)};
    x12.SetNode(folders.FindByCode("X12"));
    x12.DisplayData("I");
    QVERIFY(x12.Pages()->isTabVisible(FrmDocSettings::kFtpPage));
    QCOMPARE(x12.cboDelimiter()->currentText(), QString("~"));
    QVERIFY(!x12.txtOther()->isEnabled());
    QVERIFY(!x12.chkCompact()->isChecked());
  }

  void editorWritesWhatWasConfirmed() {
    WriteFolders();
    TempFolder work;
    for (const char* folder : {"in", "out", "sent"}) fs::create_directory(work.File(folder));
    DocumentSettingsFile folders = DocumentSettingsFile::Load();
    pugi::xml_node x12 = folders.FindByCode("X12");

    // Cancel, after changing everything, leaves the element as it was.
    const std::string before = Xml(x12);
    {
      FrmDocSettings editor{MessageBoxes(kTitle)};
      editor.SetNode(x12);
      editor.DisplayData("I");
      Show(editor);
      Type(editor.txtInbound(), QString::fromStdString(work.File("in")));
      Type(editor.txtFtpServer(), "ftp.other.example");
      Click(editor.chkCompact());
      AccessKey(editor, Qt::Key_C);
      QTRY_VERIFY(!editor.isVisible());
      QVERIFY(!editor.IsOk());
    }
    QCOMPARE(Xml(x12), before);

    FrmDocSettings editor{MessageBoxes(kTitle)};
    editor.SetNode(x12);
    editor.DisplayData("I");
    Show(editor);
    Type(editor.txtInbound(), QString::fromStdString(work.File("in")));
    Type(editor.txtOutbound(), QString::fromStdString(work.File("out") + "/"));
    Type(editor.txtHistory(), QString::fromStdString(work.File("sent")));
    Type(editor.txtFileName(), "ACK_@Date.TXT");
    Click(editor.chkCompact());
    editor.cboDelimiter()->setFocus();
    editor.cboDelimiter()->SetValue("~");
    QTest::keyClick(editor.cboDelimiter(), Qt::Key_Up);  // "CR + LF", just above "~"
    QCOMPARE(editor.cboDelimiter()->Value(), QString("6"));
    Type(editor.txtFtpPort(), "ftp");  // not a number: 21, without a word
    Type(editor.txtFtpServer(), "ftp.practice.example");
    Type(editor.txtFtpPassword(), "Secret#1");
    Type(editor.txtFtpConfirmation(), "Secret#1");
    AccessKey(editor, Qt::Key_O);
    QTRY_VERIFY(!editor.isVisible());
    QVERIFY(boxes_->Take().isEmpty());
    QVERIFY(editor.IsOk());

    const auto value = [&x12](const char* name) {
      return std::string(x12.attribute(name).value());
    };
    QCOMPARE(value("InputPath"), work.File("in") + "/");
    QCOMPARE(value("OutputPath"), work.File("out") + "/");
    QCOMPARE(value("HistoryPath"), work.File("sent") + "/");
    QCOMPARE(value("RecNameAtt"), std::string("ACK_@Date.TXT"));
    QCOMPARE(value("RowDelimiter"), std::string("6"));
    QCOMPARE(value("Compact"), std::string("1"));
    QCOMPARE(value("FTPPort"), std::string("21"));
    QCOMPARE(value("FTPServer"), std::string("ftp.practice.example"));
    QCOMPARE(value("FTPPassword"), std::string("Secret#1"));
    QCOMPARE(value("Name"), std::string("X12 Interchange"));
    QCOMPARE(value("Code"), std::string("X12"));
    // Compact was not there: it comes last, the others keep their places.
    QCOMPARE(std::string(x12.last_attribute().name()), std::string("Compact"));
    QCOMPARE(std::string(x12.first_attribute().name()), std::string("ID"));

    // With the "FTP" page hidden, the delimiter left alone and the folders emptied.
    pugi::xml_node notes = folders.FindByCode("QVLNOTIFMSG");
    FrmDocSettings hidden{MessageBoxes(kTitle)};
    hidden.SetNode(notes);
    hidden.DisplayData("P");
    Show(hidden);
    Type(hidden.txtInbound(), "");
    Type(hidden.txtOutbound(), "");
    Click(hidden.btnOk());
    QVERIFY(hidden.IsOk());
    QCOMPARE(std::string(notes.attribute("RowDelimiter").value()), std::string("|"));
    QCOMPARE(std::string(notes.attribute("InputPath").value()), std::string());
    QCOMPARE(std::string(notes.attribute("OutputPath").value()), std::string());
    QCOMPARE(std::string(notes.attribute("FTPPassword").value()), std::string("ftp#Pass1"));
    QCOMPARE(std::string(notes.attribute("FTPPort").value()), std::string("2121"));
    QCOMPARE(std::string(notes.attribute("FTPUserName").value()), std::string("ftpuser"));
  }

  void editorRefusesBadFolders_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString missing = "/nonexistent/halcyra/folder";
    QTest::newRow("history missing")
        << "history" << missing << "The specified history folder does not exists!";
    QTest::newRow("inbound missing")
        << "inbound" << missing << "The specified inbound folder does not exists!";
    QTest::newRow("outbound missing")
        << "outbound" << missing << "The outbound folder does not exists!";
    QTest::newRow("inbound is a file") << "inbound"
                                       << "/etc/hostname"
                                       << "The specified inbound folder does not exists!";
    // A folder nobody may create files in, root included.
    QTest::newRow("inbound not writable") << "inbound"
                                          << "/proc"
                                          << "The specified inbound folder can not be written to!";
    QTest::newRow("history not writable") << "history"
                                          << "/proc"
                                          << "The specified history folder can not be written to!";
    QTest::newRow("ftp confirmation") << "confirmation"
                                      << "Other#1"
                                      << "FTP server password and its confirmation must match!";
  }
  void editorRefusesBadFolders() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    WriteFolders();
    DocumentSettingsFile folders = DocumentSettingsFile::Load();
    pugi::xml_node notes = folders.FindByCode("QVLNOTIFMSG");
    const std::string before = Xml(notes);
    FrmDocSettings editor{MessageBoxes(kTitle)};
    editor.SetNode(notes);
    editor.DisplayData("I");
    Show(editor);
    Type(editor.txtFileName(), "CHANGED.TXT");
    for (QLineEdit* folder : {editor.txtInbound(), editor.txtOutbound(), editor.txtHistory()})
      Type(folder, "");
    QLineEdit* target = field == "history"    ? editor.txtHistory()
                        : field == "inbound"  ? editor.txtInbound()
                        : field == "outbound" ? editor.txtOutbound()
                                              : editor.txtFtpConfirmation();
    Type(target, value);
    Click(editor.btnOk());
    QCOMPARE(boxes_->Take(), QStringList{message});
    QCOMPARE(boxes_->Shown().size(), std::size_t{0});
    QVERIFY(editor.isVisible());
    QVERIFY(!editor.IsOk());
    QCOMPARE(Xml(notes), before);
  }

  void folderChooserFillsTheField() {
    WriteFolders();
    TempFolder work;
    fs::create_directory(work.File("picked"));
    DocumentSettingsFile folders = DocumentSettingsFile::Load();
    FrmDocSettings editor{MessageBoxes(kTitle)};
    editor.SetNode(folders.FindByCode("X12"));
    editor.DisplayData("P");
    Show(editor);
    Type(editor.txtOutbound(), QString::fromStdString(work.path()));
    QString opened_at;
    OnNextModal<QFileDialog>([&](QFileDialog& chooser) {
      opened_at = chooser.directory().absolutePath();
      chooser.selectFile(QString::fromStdString(work.File("picked")));
      auto* buttons = chooser.findChild<QDialogButtonBox*>();
      QVERIFY(buttons);
      Click(buttons->button(QDialogButtonBox::Open));
    });
    Click(editor.dirOutbound());
    QCOMPARE(opened_at, QString::fromStdString(work.path()));
    QCOMPARE(editor.txtOutbound()->text(), QString::fromStdString(work.File("picked")));

    // A chooser closed without a choice leaves the field.
    OnNextModal<QFileDialog>([](QFileDialog& chooser) { chooser.reject(); });
    Click(editor.dirInbound());
    QCOMPARE(editor.txtInbound()->text(), QString());
  }

  void dialogShowsTheSettings() {
    Install();
    WriteFolders();
    {
      CSettings settings;
      settings.SetIntervalQual(3);
      settings.SetInterval(12);
      settings.SetLAN(true);
      settings.SetHangUp(true);
      settings.SetErrorReportFmt(1);
      settings.SetRunQvld(true);
      settings.SettingsFile().SetTWSetting("sAccountName", "Bayside Family Practice");
      settings.SettingsFile().SetTWSetting("X12Version", "5010");
    }
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    CheckLook(dialog, "Medora Prof. - Configuration", 7800, 6300);
    QCOMPARE(dialog.Pages()->count(), 3);
    for (int page = 0; page < 3; ++page) QVERIFY(dialog.Pages()->isTabVisible(page));
    QCOMPARE(dialog.Pages()->tabText(1), QString("Application"));
    QCOMPARE(dialog.Pages()->tabText(2), QString("Integration Settings"));
    QCOMPARE(dialog.cboServer()->count(), 2);
    QCOMPARE(dialog.cboServer()->currentText(), QString("Halcyra Main"));
    QVERIFY(!dialog.cboServer()->isEditable());
    QVERIFY(dialog.chkSSL()->isChecked());
    QVERIFY(!dialog.chkSSL()->isEnabled());
    QVERIFY(dialog.optLAN()->isChecked());
    QVERIFY(!dialog.chkHangUp()->isEnabled());
    QVERIFY(!dialog.chkHangUp()->isChecked());
    QCOMPARE(dialog.txtUserID()->text(), QString(kUser));
    QCOMPARE(dialog.txtPassword()->text(), QString(kPassword));
    QCOMPARE(dialog.txtPassword()->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.lblAccountName()->text(), QString("Bayside Family Practice"));
    QCOMPARE(dialog.cboX12Version()->count(), 2);
    QCOMPARE(dialog.cboX12Version()->itemText(0), QString("4010 (004010X098A1)"));
    QCOMPARE(dialog.cboX12Version()->currentText(), QString("5010 (005010X222A1)"));
    QCOMPARE(dialog.txtInterval()->text(), QString("12"));
    QCOMPARE(dialog.cboIntervalQual()->currentText(), QString("Hours"));
    QCOMPARE(dialog.txtLogSize()->text(), QString("500"));
    QVERIFY(dialog.chkSaveLogs()->isChecked());
    QVERIFY(dialog.chkRunQvld()->isChecked());
    QCOMPARE(dialog.cboReportFormat()->currentText(), QString("HTML"));

    // The tree: each document in bold with its folders and file name.
    QTreeWidget* tree = dialog.tvDocuments();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* notes = tree->topLevelItem(1);
    QCOMPARE(notes->text(0), QString("Notification Message"));
    QVERIFY(notes->font(0).bold());
    QCOMPARE(notes->data(0, FrmConfig::kCodeRole).toString(), QString("QVLNOTIFMSG"));
    QCOMPARE(notes->childCount(), 3);
    QCOMPARE(notes->child(0)->text(0), QString("Input->/srv/in/"));
    QCOMPARE(notes->child(1)->text(0), QString("Output->/srv/out/"));
    QCOMPARE(notes->child(2)->text(0), QString("FileName->EDI_@Date.TXT"));

    // Access keys move between the connection options; LAN disables the hang-up box.
    Show(dialog);
    AccessKey(dialog, Qt::Key_U);
    QTRY_VERIFY(dialog.optDialUp()->isChecked());
    QVERIFY(dialog.chkHangUp()->isEnabled());
    AccessKey(dialog, Qt::Key_L);
    QTRY_VERIFY(dialog.optLAN()->isChecked());
    QVERIFY(!dialog.chkHangUp()->isEnabled());

    FrmConfig hidden(MessageBoxes(), true);
    QVERIFY(hidden.Load());
    QCOMPARE(hidden.windowTitle(), QString("HALCYRALINK - Configuration"));
    QVERIFY(!hidden.Pages()->isTabVisible(FrmConfig::kApplicationPage));
    QVERIFY(!hidden.Pages()->isTabVisible(FrmConfig::kIntegrationPage));
    QCOMPARE(hidden.cboX12Version()->currentText(), QString("5010 (005010X222A1)"));
  }

  // The X12 version is written only when the user changed it (an unset one means 4010).
  void okWritesTheSettings_data() {
    QTest::addColumn<bool>("dial_up");
    QTest::addColumn<QString>("hang_up");
    QTest::addColumn<QString>("x12_version");
    QTest::newRow("dial up, hang up, 5010") << true << "True"
                                            << "5010";
    QTest::newRow("LAN, version untouched") << false << "False"
                                            << "(missing)";
  }
  void okWritesTheSettings() {
    QFETCH(bool, dial_up);
    QFETCH(QString, hang_up);
    QFETCH(QString, x12_version);
    Install();
    WriteFolders();
    const std::string folders_before = platform::ReadFileBytes(FoldersFile());
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    Show(dialog);
    AccessKey(dialog, Qt::Key_U);
    QTRY_VERIFY(dialog.chkHangUp()->isEnabled());
    AccessKey(dialog, Qt::Key_H);
    QTRY_VERIFY(dialog.chkHangUp()->isChecked());
    if (!dial_up) {
      AccessKey(dialog, Qt::Key_L);
      QTRY_VERIFY(!dialog.chkHangUp()->isEnabled());
    }
    QCOMPARE(dialog.cboX12Version()->currentText(), QString("4010 (004010X098A1)"));
    if (x12_version != "(missing)") {
      AccessKey(dialog, Qt::Key_V);
      QTRY_VERIFY(dialog.cboX12Version()->hasFocus());
      QTest::keyClick(dialog.cboX12Version(), Qt::Key_Down);
    }
    dialog.Pages()->setCurrentIndex(FrmConfig::kApplicationPage);
    Type(dialog.txtInterval(), "15");
    dialog.cboIntervalQual()->setFocus();
    QTest::keyClick(dialog.cboIntervalQual(), Qt::Key_End);  // "Days"
    Type(dialog.txtLogSize(), "2000");
    Click(dialog.chkSaveLogs());
    Click(dialog.chkParseLoadFiles());
    Click(dialog.chkCloseOnExit());
    dialog.cboReportFormat()->setFocus();
    QTest::keyClick(dialog.cboReportFormat(), Qt::Key_Down);  // "HTML"
    AccessKey(dialog, Qt::Key_O);
    QTRY_VERIFY(!dialog.isVisible());

    QCOMPARE(boxes_->Shown().size(), std::size_t{1});
    QCOMPARE(boxes_->Shown()[0].text, QString("Changes applied!"));
    QCOMPARE(boxes_->Shown()[0].icon, QMessageBox::Information);
    QCOMPARE(boxes_->Shown()[0].title, QString(kTitle));
    QVERIFY(dialog.ChangesApplied());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Setting("bLAN"), std::string(dial_up ? "False" : "True"));
    QCOMPARE(QString::fromStdString(Setting("bHangUp")), hang_up);
    QCOMPARE(Setting("lInterval"), std::string("15"));
    QCOMPARE(Setting("lIntervalQual"), std::string("4"));
    QCOMPARE(Setting("lLogSize"), std::string("2000"));
    QCOMPARE(Setting("bSaveLogOnExit"), std::string("False"));
    QCOMPARE(Setting("bParseLoadFiles"), std::string("True"));
    QCOMPARE(Setting("bCloseOnExit"), std::string("True"));
    QCOMPARE(Setting("bRunQvld"), std::string("False"));
    QCOMPARE(Setting("lErrRepFmt"), std::string("1"));
    QCOMPARE(Setting("bSSL"), std::string("True"));
    QCOMPARE(Setting("sServer"), std::string("ch.halcyra.example"));
    QCOMPARE(Setting("sPassword"), std::string(kPassword));
    QCOMPARE(QString::fromStdString(Setting("X12Version")), x12_version);
    // Every document edit was saved when it was made; "&Ok" has nothing to add.
    QCOMPARE(platform::ReadFileBytes(FoldersFile()), folders_before);
  }

  void okRefusesAndWritesNothing_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no server stored") << "server"
                                      << ""
                                      << "Please select the server to connect";
    QTest::newRow("no user") << "user"
                             << "  "
                             << "Please enter the User ID of the clearinghouse account";
    QTest::newRow("no password") << "password"
                                 << ""
                                 << "Please enter the Password of the clearinghouse account";
    QTest::newRow("interval text") << "interval"
                                   << "ten"
                                   << "The interval must be numeric!";
    QTest::newRow("interval fraction") << "interval"
                                       << "1.5"
                                       << "The interval must be numeric!";
    QTest::newRow("interval zero") << "interval"
                                   << "0"
                                   << "The interval must be greater than zero!";
    QTest::newRow("interval negative") << "interval"
                                       << "-3"
                                       << "The interval must be greater than zero!";
    QTest::newRow("no unit") << "unit"
                             << "9"
                             << "Please select an interval qualifier";
    QTest::newRow("log size text") << "logsize"
                                   << "x"
                                   << "The log Size must be numeric!";
    QTest::newRow("log size zero") << "logsize"
                                   << "0"
                                   << "The log size must be greater than zero!";
    QTest::newRow("no format") << "format"
                               << "5"
                               << "You must specify the reporting format!";
    QTest::newRow("unknown X12 version") << "x12"
                                         << "6010"
                                         << "Please select the X12 version of the claims";
  }
  void okRefusesAndWritesNothing() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Install(control == "server" ? "" : "ch.halcyra.example");
    if (control == "server") WriteServers({{"ch.halcyra.example", "Halcyra Main"}});
    if (control == "unit") CSettings().SetIntervalQual(9);
    if (control == "format") CSettings().SetErrorReportFmt(5);
    if (control == "x12")
      halcyra::settings::CTWSettFile().SetTWSetting("X12Version", value.toStdString());
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    const std::string before = platform::ReadFileBytes(SettingsFile());
    Show(dialog);
    AccessKey(dialog, Qt::Key_U);
    QTRY_VERIFY(dialog.optDialUp()->isChecked());
    if (control == "user") Type(dialog.txtUserID(), value);
    if (control == "password") Type(dialog.txtPassword(), value);
    dialog.Pages()->setCurrentIndex(FrmConfig::kApplicationPage);
    Click(dialog.chkParseLoadFiles());
    if (control == "interval") Type(dialog.txtInterval(), value);
    if (control == "logsize") Type(dialog.txtLogSize(), value);
    if (control == "server") QVERIFY(!dialog.cboServer()->HasValue());
    Click(dialog.btnOk());
    QCOMPARE(boxes_->Take(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.ChangesApplied());
    QCOMPARE(platform::ReadFileBytes(SettingsFile()), before);
  }

  // A stored server that the list does not name is shown selected; "&Ok" keeps it, and
  // writes no account value the user did not change, whatever the file says by then.
  void unlistedServerIsShownAndKept() {
    Install("ch2.retired.example:8443");
    WriteServers({{"ch.halcyra.example", "Halcyra Main"}});
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    QCOMPARE(dialog.cboServer()->count(), 2);
    QCOMPARE(dialog.cboServer()->currentText(),
             QString("ch2.retired.example:8443") + FrmConfig::kUnlistedServerSuffix);
    QCOMPARE(dialog.cboServer()->Value(), QString("ch2.retired.example:8443"));
    Show(dialog);
    dialog.Pages()->setCurrentIndex(FrmConfig::kApplicationPage);
    Type(dialog.txtInterval(), "30");
    // Meanwhile another program sets the account.
    {
      CSettings other;
      other.SetUserName("practice9");
      other.SetPassword("Changed#2026");
    }
    Click(dialog.btnOk());
    QCOMPARE(boxes_->Take(), QStringList{"Changes applied!"});
    CSettings stored;
    QCOMPARE(stored.ServerName(), std::string("ch2.retired.example:8443"));
    QCOMPARE(stored.Interval(), 30L);
    QCOMPARE(stored.UserName(), std::string("practice9"));
    QCOMPARE(stored.Password(), std::string("Changed#2026"));
  }

  // Ctrl+PgDn and Ctrl+PgUp turn the pages (the hidden ones skipped) and leave the
  // list that has the focus as it was.
  void pageKeysTurnPagesAndLeaveTheLists() {
    Install();
    WriteFolders();
    for (bool hide : {false, true}) {
      FrmConfig dialog(MessageBoxes(kTitle), hide);
      QVERIFY(dialog.Load());
      Show(dialog);
      const QString server = dialog.cboServer()->Value();
      dialog.cboServer()->setFocus();
      QTest::keyClick(dialog.cboServer(), Qt::Key_PageDown, Qt::ControlModifier);
      QCOMPARE(dialog.Pages()->currentIndex(),
               hide ? FrmConfig::kAccountPage : FrmConfig::kApplicationPage);
      QCOMPARE(dialog.cboServer()->Value(), server);
      if (hide) continue;

      const QString unit = dialog.cboIntervalQual()->currentText();
      dialog.cboIntervalQual()->setFocus();
      QTest::keyClick(dialog.cboIntervalQual(), Qt::Key_PageDown, Qt::ControlModifier);
      QCOMPARE(dialog.Pages()->currentIndex(), int(FrmConfig::kIntegrationPage));
      QCOMPARE(dialog.cboIntervalQual()->currentText(), unit);

      QTreeWidget* tree = dialog.tvDocuments();
      tree->setFocus();
      tree->setCurrentItem(tree->topLevelItem(0));
      QTest::keyClick(tree, Qt::Key_PageDown, Qt::ControlModifier);
      QCOMPARE(dialog.Pages()->currentIndex(), int(FrmConfig::kAccountPage));
      QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
      QTest::keyClick(dialog.Pages(), Qt::Key_PageUp, Qt::ControlModifier);
      QCOMPARE(dialog.Pages()->currentIndex(), int(FrmConfig::kIntegrationPage));
    }
  }

  void accountTypedOrPickedIsKept() {
    Install();
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    Show(dialog);
    dialog.cboServer()->setFocus();
    QTest::keyClick(dialog.cboServer(), Qt::Key_Home);  // "Halcyra Backup"
    Type(dialog.txtUserID(), "practice2");
    Type(dialog.txtPassword(), "Other#2026");
    Click(dialog.btnOk());
    QCOMPARE(boxes_->Take(), QStringList{"Changes applied!"});
    CSettings stored;
    QCOMPARE(stored.ServerName(), std::string("backup.halcyra.example"));
    QCOMPARE(stored.UserName(), std::string("practice2"));
    QCOMPARE(stored.Password(), std::string("Other#2026"));
  }

  void cancelWritesNothing() {
    Install();
    WriteFolders();
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    const std::string settings_before = platform::ReadFileBytes(SettingsFile());
    const std::string folders_before = platform::ReadFileBytes(FoldersFile());
    Show(dialog);
    AccessKey(dialog, Qt::Key_U);
    QTRY_VERIFY(dialog.optDialUp()->isChecked());
    Type(dialog.txtUserID(), "someone");
    dialog.Pages()->setCurrentIndex(FrmConfig::kApplicationPage);
    Type(dialog.txtInterval(), "99");
    Click(dialog.btnCancel());
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.ChangesApplied());
    QVERIFY(boxes_->Take().isEmpty());
    QCOMPARE(platform::ReadFileBytes(SettingsFile()), settings_before);
    QCOMPARE(platform::ReadFileBytes(FoldersFile()), folders_before);

    // Esc is "&Cancel" too.
    FrmConfig again(MessageBoxes(kTitle), false);
    QVERIFY(again.Load());
    Show(again);
    again.Pages()->setCurrentIndex(FrmConfig::kApplicationPage);
    Type(again.txtLogSize(), "7");
    QTest::keyClick(&again, Qt::Key_Escape);
    QVERIFY(!again.isVisible());
    QCOMPARE(platform::ReadFileBytes(SettingsFile()), settings_before);
  }

  void hiddenPagesAreNotWritten() {
    Install();
    // Values the user could not correct on hidden pages: left as they are.
    CSettings().SetIntervalQual(9);
    CSettings().SettingsFile().DelTWSetting("lLogSize");
    FrmConfig dialog(MessageBoxes(kTitle), true);
    QVERIFY(dialog.Load());
    Show(dialog);
    AccessKey(dialog, Qt::Key_U);
    QTRY_VERIFY(dialog.optDialUp()->isChecked());
    AccessKey(dialog, Qt::Key_O);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(boxes_->Take(), QStringList{"Changes applied!"});
    QCOMPARE(Setting("bLAN"), std::string("False"));
    QCOMPARE(Setting("lIntervalQual"), std::string("9"));
    QCOMPARE(Setting("lLogSize"), std::string("(missing)"));
    QCOMPARE(Setting("bParseLoadFiles"), std::string("(missing)"));
  }

  void doubleClickEditsTheDocument() {
    Install();
    WriteFolders();
    TempFolder work;
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    Show(dialog);
    dialog.Pages()->setCurrentIndex(FrmConfig::kIntegrationPage);

    // "Output->" of the notification document; the editor's Cancel keeps the file.
    const std::string before = platform::ReadFileBytes(FoldersFile());
    QString edited;
    OnNextModal<FrmDocSettings>([&](FrmDocSettings& editor) {
      edited = editor.lblName()->text();
      Type(editor.txtInbound(), "/elsewhere");
      Click(editor.btnCancel());
    });
    DoubleClick(dialog.tvDocuments(), DocumentNode(dialog, "Notification Message")->child(1));
    QCOMPARE(edited, QString("Notification Message"));
    QCOMPARE(platform::ReadFileBytes(FoldersFile()), before);

    // Confirmed: saved at once, scrambled and private, and the tree shows it.
    OnNextModal<FrmDocSettings>([&](FrmDocSettings& editor) {
      edited = editor.lblName()->text();
      Type(editor.txtInbound(), QString::fromStdString(work.path()));
      Click(editor.btnOk());
    });
    DoubleClick(dialog.tvDocuments(), DocumentNode(dialog, "X12 Interchange"));
    QCOMPARE(edited, QString("X12 Interchange"));
    QVERIFY(boxes_->Take().isEmpty());
    QCOMPARE(
        std::string(DocumentSettingsFile::Load().FindByCode("X12").attribute("InputPath").value()),
        work.path() + "/");
    QVERIFY(platform::ReadFileBytes(FoldersFile()).find("Document") == std::string::npos);
    QVERIFY((fs::status(FoldersFile()).permissions() & fs::perms::all) ==
            (fs::perms::owner_read | fs::perms::owner_write));
    QCOMPARE(DocumentNode(dialog, "X12 Interchange")->child(0)->text(0),
             QString::fromStdString("Input->" + work.path() + "/"));

    // "&Cancel" of the dialog afterwards does not undo the saved edit, nor write.
    const std::string saved = platform::ReadFileBytes(FoldersFile());
    Click(dialog.btnCancel());
    QCOMPARE(platform::ReadFileBytes(FoldersFile()), saved);
  }

  void refreshAgainstTheClearinghouse() {
    PracticeSimulator sim;
    Install(sim.Host());
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    QCOMPARE(dialog.tvDocuments()->topLevelItemCount(), 0);  // a first run: no file yet
    Show(dialog);
    dialog.Pages()->setCurrentIndex(FrmConfig::kIntegrationPage);
    Click(dialog.btnRefresh());
    QCOMPARE(boxes_->Take(), QStringList{"Document List up to date!"});
    QCOMPARE(dialog.tvDocuments()->topLevelItemCount(), 4);
    QVERIFY(DocumentNode(dialog, "X12 Interchange"));
    QCOMPARE(DocumentNode(dialog, "Remittance Advice (PDF)")->child(2)->text(0),
             QString("FileName->EDI_@Date.TXT"));

    // The server fails: the user is told which server, the dialog stays, nothing changes.
    const std::string before = platform::ReadFileBytes(FoldersFile());
    for (const auto& faults : std::vector<std::map<std::string, std::string>>{
             {{"Status", "500"}}, {{"NotXml", "1"}}, {{"EC", "12"}, {"ED", "Account locked"}}}) {
      sim.SetFaults(faults);
      Click(dialog.btnRefresh());
      const QStringList shown = boxes_->Take();
      QCOMPARE(shown.size(), qsizetype{1});
      QVERIFY2(shown[0].startsWith("The document list could not be downloaded from the server "
                                   "Halcyra Main (" +
                                   QString::fromStdString(sim.Host()) + ")."),
               qPrintable(shown[0]));
      QVERIFY2(!shown[0].contains(kPassword), qPrintable(shown[0]));
      QVERIFY(dialog.isVisible());
      QCOMPARE(platform::ReadFileBytes(FoldersFile()), before);
      QCOMPARE(dialog.tvDocuments()->topLevelItemCount(), 4);
      sim.ClearFaults();
    }
    // A server that is gone altogether.
    sim.Kill();
    Click(dialog.btnRefresh());
    QCOMPARE(boxes_->Shown().size(), std::size_t{1});
    QVERIFY(boxes_->Shown()[0].text.contains("Error Downloading Interchange Settings"));
  }

  void changePasswordAgainstTheClearinghouse() {
    PracticeSimulator sim;
    Install(sim.Host());
    constexpr const char* kPage = "/qvlhipaaeng/QvlChgPwd.asp";
    FrmConfig dialog(MessageBoxes(kTitle), false);
    QVERIFY(dialog.Load());
    Show(dialog);
    const auto change = [&](const QString& current, const QString& fresh) {
      OnNextModal<FrmChangePassword>([=](FrmChangePassword& window) {
        QCOMPARE(window.windowTitle(), QString("Change Password"));
        Type(window.txtCurrent(), current);
        Type(window.txtNew(), fresh);
        Type(window.txtConfirmation(), fresh);
        Click(window.btnOk());
        // Refused in the window: it stays open until the user gives up.
        if (window.isVisible()) Click(window.btnCancel());
      });
      Click(dialog.btnChangePassword());
    };
    const QString kFailed =
        "Error Changing Password.\nPlease contact Halcyra Support Service with the following "
        "Information:\n";

    // Refused in the window, or by the stored password: nothing is sent.
    change(kPassword, kUser);
    QCOMPARE(boxes_->Take(), QStringList{"The new password must be different than the User ID."});
    change("Wrong#2026", "Harbor#2027");
    QCOMPARE(boxes_->Take(), QStringList{kFailed + "Invalid old password"});
    QVERIFY(sim.Received(kPage).empty());

    // The server refuses: its reason is shown and the old password stays.
    sim.SetFaults({{"Page", kPage}, {"EC", "42"}, {"ED", "Try later"}});
    change(kPassword, "Harbor#2027");
    QCOMPARE(boxes_->Take(), QStringList{kFailed + "Try later"});
    sim.ClearFaults();
    QCOMPARE(sim.Received(kPage).size(), std::size_t{1});
    QCOMPARE(Setting("sPassword"), std::string(kPassword));
    QCOMPARE(dialog.txtPassword()->text(), QString(kPassword));
    QVERIFY(!dialog.ChangesApplied());

    // Accepted: stored, shown, and the clearinghouse takes the new password.
    change(kPassword, "Harbor#2027");
    QCOMPARE(boxes_->Take(), QStringList{"Password changed!"});
    QCOMPARE(Setting("sPassword"), std::string("Harbor#2027"));
    QCOMPARE(dialog.txtPassword()->text(), QString("Harbor#2027"));
    QVERIFY(dialog.ChangesApplied());
    QVERIFY(CSettings().GetIntDocuments());
    // "&Cancel" afterwards reports no changes, but the password stays changed.
    Click(dialog.btnCancel());
    QVERIFY(!dialog.ChangesApplied());
    QCOMPARE(Setting("sPassword"), std::string("Harbor#2027"));
  }

  void openedThroughTheRegistry() {
    Install();
    auto config = platform::CreateObjectAs<CConfig>(CConfig::kProgId);
    QCOMPARE(config->AppTitle(), std::string("HALCYRALINK"));
    config->SetAppTitle(kTitle);
    config->SetAppVersion("7.2");
    QCOMPARE(config->AppTitle(), std::string(kTitle));
    QCOMPARE(config->AppVersion(), std::string("7.2"));
    QVERIFY(!config->HideDocsTab());

    // Every dialog that opens is counted, and closed if the test did not expect it.
    int opened = 0;
    std::function<void(FrmConfig&)> act = [](FrmConfig& dialog) { Click(dialog.btnCancel()); };
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<FrmConfig*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible() || dialog->property("seen").toBool()) return;
      dialog->setProperty("seen", true);
      ++opened;
      act(*dialog);
    });
    guard.start(1);

    int page = -1;
    QString caption;
    act = [&](FrmConfig& dialog) {
      page = dialog.Pages()->currentIndex();
      caption = dialog.windowTitle();
      Click(dialog.btnCancel());
    };
    QVERIFY(!config->OpenConfigDialog(true));
    QCOMPARE(config->LastOutcome(), CConfig::Outcome::kNotApplied);
    QCOMPARE(page, int(FrmConfig::kIntegrationPage));
    QCOMPARE(caption, QString("Medora Prof. - Configuration"));

    act = [&](FrmConfig& dialog) {
      page = dialog.Pages()->currentIndex();
      Show(dialog);
      AccessKey(dialog, Qt::Key_O);
    };
    QVERIFY(config->OpenConfigDialog());
    QCOMPARE(config->LastOutcome(), CConfig::Outcome::kApplied);
    QCOMPARE(page, int(FrmConfig::kAccountPage));
    QCOMPARE(boxes_->Shown().back().title, QString(kTitle));
    QCOMPARE(boxes_->Take(), QStringList{"Changes applied!"});
    QCOMPARE(opened, 2);

    // With the document pages hidden, a first run has nothing to set up.
    config->SetHideDocsTab(true);
    QVERIFY(config->OpenConfigDialog(true));
    QCOMPARE(config->LastOutcome(), CConfig::Outcome::kApplied);
    QCOMPARE(opened, 2);

    // Settings that cannot be loaded: told, and no dialog to write half-loaded values.
    config->SetHideDocsTab(false);
    act = [](FrmConfig& dialog) { Click(dialog.btnOk()); };
    const std::string servers = home_->File("Servers.qvl");
    fs::rename(servers, servers + ".away");
    QVERIFY(!config->OpenConfigDialog());
    QCOMPARE(config->LastOutcome(), CConfig::Outcome::kFailed);
    fs::rename(servers + ".away", servers);
    CSettings().SettingsFile().SetTWSetting("bSSL", "");
    const std::string before = platform::ReadFileBytes(SettingsFile());
    QVERIFY(!config->OpenConfigDialog());
    QCOMPARE(config->LastOutcome(), CConfig::Outcome::kFailed);
    QCOMPARE(opened, 2);
    const QStringList shown = boxes_->Take();
    QCOMPARE(shown.size(), qsizetype{2});
    for (const QString& text : shown)
      QVERIFY2(text.startsWith("Error loading config tool.\nPlease contact technical support "
                               "with the following information:\n"),
               qPrintable(text));
    QVERIFY2(shown[0].contains("Servers.qvl"), qPrintable(shown[0]));
    QVERIFY2(shown[1].contains("bSSL"), qPrintable(shown[1]));
    QCOMPARE(platform::ReadFileBytes(SettingsFile()), before);
  }
};

QTEST_MAIN(ConfigToolTest)
#include "ConfigToolTest.moc"
