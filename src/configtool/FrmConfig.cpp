#include "configtool/FrmConfig.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

#include <climits>
#include <string_view>
#include <utility>

#include "configtool/FormLook.h"
#include "configtool/FrmChangePassword.h"
#include "configtool/FrmDocSettings.h"
#include "configtool/MaskedEdit.h"
#include "configtool/ucValuedCombo.h"
#include "gui/Twips.h"
#include "platform/AutomationError.h"
#include "settings/SettingKeys.h"
#include "settings/X12Versions.h"

namespace halcyra::configtool {
namespace {

using gui::Px;

// The interval units in the order of their stored values 2, 3 and 4.
constexpr int kFirstIntervalQual = 2;
const char* const kIntervalUnits[] = {"Minutes", "Hours", "Days"};
const char* const kReportFormats[] = {"Comma Separated Values (CSV)", "HTML"};

QString Text(const std::string& value) {
  return QString::fromStdString(value);
}

QString ErrorText(const platform::AutomationError& error) {
  return Text(error.description());
}

// A whole number written in decimal digits, with an optional sign, that fits a Long.
bool WholeNumber(const QString& text, long& value) {
  const QString trimmed = text.trimmed();
  int digits_from = trimmed.startsWith('-') || trimmed.startsWith('+') ? 1 : 0;
  if (trimmed.size() <= digits_from || trimmed.size() > digits_from + 10) return false;
  for (int i = digits_from; i < trimmed.size(); ++i)
    if (trimmed[i] < '0' || trimmed[i] > '9') return false;
  const long long number = trimmed.toLongLong();
  if (number > INT_MAX || number < INT_MIN) return false;
  value = static_cast<long>(number);
  return true;
}

QGroupBox* Frame(const char* caption, QWidget* parent) {
  return new QGroupBox(caption, parent);
}

QLabel* Caption(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

FrmConfig::FrmConfig(MessageBoxes boxes, bool hide_docs_tab, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      boxes_(std::move(boxes)),
      hide_docs_tab_(hide_docs_tab),
      pages_(new QTabWidget(this)),
      cboServer_(new ucValuedCombo),
      chkSSL_(new QCheckBox("Use SSL")),
      optLAN_(new QRadioButton("&LAN")),
      optDialUp_(new QRadioButton("Dial &Up")),
      chkHangUp_(new QCheckBox("&Hang Up after Sending and Receiving")),
      txtUserID_(new QLineEdit),
      txtPassword_(MaskedEdit(nullptr)),
      lblAccountName_(new QLabel),
      cboX12Version_(new QComboBox),
      btnChangePassword_(new QPushButton("&Change Password")),
      chkRunQvld_(new QCheckBox("Run Transmission Program Immediately")),
      chkCloseOnExit_(new QCheckBox("Close Transmision Program When Finished")),
      txtInterval_(new QLineEdit),
      cboIntervalQual_(new QComboBox),
      chkSaveLogs_(new QCheckBox("Save Activity Logs")),
      txtLogSize_(new QLineEdit),
      cboReportFormat_(new QComboBox),
      chkParseLoadFiles_(new QCheckBox("Parse Load Files")),
      tvDocuments_(new QTreeWidget),
      btnRefresh_(new QPushButton("Refresh")),
      btnOk_(new QPushButton("&Ok", this)),
      btnCancel_(new QPushButton("&Cancel", this)) {
  setWindowTitle(boxes_.MsgTitle() + kTitleSuffix);
  SetProductIcon(*this);

  // The account.
  auto* account = new QWidget;
  auto* account_grid = new QGridLayout(account);
  chkSSL_->setChecked(true);
  chkSSL_->setEnabled(false);
  lblAccountName_->setTextFormat(Qt::PlainText);
  account_grid->addWidget(Caption("Server Name", cboServer_, account), 0, 0);
  account_grid->addWidget(cboServer_, 0, 1, 1, 2);
  account_grid->addWidget(chkSSL_, 1, 1, 1, 2);
  account_grid->addWidget(Caption("User ID", txtUserID_, account), 2, 0);
  account_grid->addWidget(txtUserID_, 2, 1);
  account_grid->addWidget(Caption("Password", txtPassword_, account), 3, 0);
  account_grid->addWidget(txtPassword_, 3, 1);
  account_grid->addWidget(btnChangePassword_, 3, 2);
  account_grid->addWidget(new QLabel("Account Name", account), 4, 0);
  account_grid->addWidget(lblAccountName_, 4, 1, 1, 2);
  for (const settings::X12VersionChoice& choice : settings::kX12Versions)
    cboX12Version_->addItem(QString("%1 (%2)").arg(choice.value, choice.guide), choice.value);
  account_grid->addWidget(Caption("X12 &Version", cboX12Version_, account), 5, 0);
  account_grid->addWidget(cboX12Version_, 5, 1);
  auto* connection = Frame("Connection", account);
  auto* connection_layout = new QVBoxLayout(connection);
  connection_layout->addWidget(optLAN_);
  connection_layout->addWidget(optDialUp_);
  auto* dial_up = Frame("Dial Up Connection", account);
  auto* dial_up_layout = new QVBoxLayout(dial_up);
  dial_up_layout->addWidget(chkHangUp_);
  dial_up_layout->addStretch();
  auto* frames = new QHBoxLayout;
  frames->addWidget(connection);
  frames->addWidget(dial_up, 1);
  account_grid->addLayout(frames, 6, 0, 1, 3);
  account_grid->setRowStretch(7, 1);
  account_grid->setColumnStretch(1, 1);

  // The calling application's preferences.
  auto* application = new QWidget;
  auto* application_layout = new QVBoxLayout(application);
  auto* start_up = Frame("Start-Up/Close", application);
  auto* start_up_layout = new QVBoxLayout(start_up);
  start_up_layout->addWidget(chkRunQvld_);
  start_up_layout->addWidget(chkCloseOnExit_);
  auto* send_receive = Frame("Send/Receive", application);
  auto* send_receive_grid = new QGridLayout(send_receive);
  for (const char* unit : kIntervalUnits) cboIntervalQual_->addItem(unit);
  txtInterval_->setMaximumWidth(Px(1200));
  txtLogSize_->setMaximumWidth(Px(1200));
  send_receive_grid->addWidget(Caption("Polling Interval", txtInterval_, send_receive), 0, 0);
  send_receive_grid->addWidget(txtInterval_, 0, 1);
  send_receive_grid->addWidget(cboIntervalQual_, 0, 2);
  send_receive_grid->addWidget(chkSaveLogs_, 1, 0, 1, 3);
  send_receive_grid->addWidget(Caption("Log Size", txtLogSize_, send_receive), 2, 0);
  send_receive_grid->addWidget(txtLogSize_, 2, 1);
  send_receive_grid->addWidget(new QLabel("(lines)", send_receive), 2, 2);
  send_receive_grid->setColumnStretch(3, 1);
  auto* reporting = Frame("Reporting", application);
  auto* reporting_layout = new QHBoxLayout(reporting);
  for (const char* format : kReportFormats) cboReportFormat_->addItem(format);
  reporting_layout->addWidget(Caption("File Report Format", cboReportFormat_, reporting));
  reporting_layout->addWidget(cboReportFormat_);
  reporting_layout->addStretch();
  application_layout->addWidget(start_up);
  application_layout->addWidget(send_receive);
  application_layout->addWidget(reporting);
  application_layout->addWidget(chkParseLoadFiles_);
  application_layout->addStretch();

  // The documents and their folders.
  auto* integration = new QWidget;
  auto* integration_layout = new QVBoxLayout(integration);
  tvDocuments_->setHeaderHidden(true);
  tvDocuments_->setColumnCount(1);
  tvDocuments_->setExpandsOnDoubleClick(false);
  integration_layout->addWidget(tvDocuments_, 1);
  auto* tree_buttons = new QHBoxLayout;
  tree_buttons->addWidget(new QLabel("Double click on any item to configure", integration));
  tree_buttons->addStretch();
  tree_buttons->addWidget(btnRefresh_);
  integration_layout->addLayout(tree_buttons);

  pages_->addTab(account, "Account");
  pages_->addTab(application, "Application");
  pages_->addTab(integration, "Integration Settings");
  if (hide_docs_tab_) {
    pages_->setTabVisible(kApplicationPage, false);
    pages_->setTabVisible(kIntegrationPage, false);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {btnOk_, btnCancel_}) {
    button->setMinimumWidth(Px(1215));
    buttons->addWidget(button);
  }
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);

  PaintForm(*this);
  setFixedSize(Px(kWidthTwips), Px(kHeightTwips));

  connect(optLAN_, &QRadioButton::toggled, this, &FrmConfig::ConnectionChanged);
  connect(btnChangePassword_, &QPushButton::clicked, this, &FrmConfig::ChangePassword);
  connect(btnRefresh_, &QPushButton::clicked, this, &FrmConfig::Refresh);
  connect(tvDocuments_, &QTreeWidget::itemDoubleClicked, this, &FrmConfig::EditDocument);
  for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* edit = new QShortcut(QKeySequence(key), tvDocuments_);
    edit->setContext(Qt::WidgetShortcut);
    connect(edit, &QShortcut::activated, this,
            [this] { EditDocument(tvDocuments_->currentItem()); });
  }
  // Ctrl+PgDn and Ctrl+PgUp turn the pages wherever the focus is; a list with the
  // focus would otherwise take them as its own keys and move its selection.
  for (const auto& [key, step] : {std::pair{Qt::Key_PageDown, 1}, {Qt::Key_PageUp, -1}}) {
    auto* turn = new QShortcut(QKeySequence(Qt::CTRL | key), this);
    connect(turn, &QShortcut::activated, this, [this, step = step] { TurnPage(step); });
  }
  connect(btnOk_, &QPushButton::clicked, this, &FrmConfig::Ok);
  connect(btnCancel_, &QPushButton::clicked, this, &FrmConfig::reject);
}

FrmConfig::~FrmConfig() = default;

bool FrmConfig::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) setWindowTitle(boxes_.MsgTitle() + kTitleSuffix);
  return QDialog::event(event);
}

bool FrmConfig::Load() {
  try {
    settings_ = std::make_unique<connector::CSettings>();
    servers_ = settings_->GetServers();
    for (const auto& [address, name] : servers_) cboServer_->AddItem(Text(name), Text(address));
    // A server the list does not name (set by hand, or dropped from the list) is still
    // the one this installation talks to: shown as such, and kept unless the user
    // picks another.
    const QString server = Text(settings_->ServerName());
    if (!cboServer_->SetValue(server) && !server.isEmpty()) {
      cboServer_->AddItem(server + kUnlistedServerSuffix, server);
      cboServer_->SetValue(server);
    }
    documents_path_ = connector::DocumentSettingsFile::DefaultPath();
    FillTree();
    LoadControls();
    return true;
  } catch (const platform::AutomationError& error) {
    boxes_.ShowError(this,
                     "Error loading config tool.\r\nPlease contact technical support with the "
                     "following information:\r\n" +
                         ErrorText(error) + "\r\n" + Text(error.source()));
  } catch (const std::exception& error) {
    boxes_.ShowError(this,
                     "Error loading config tool.\r\nPlease contact technical support with the "
                     "following information:\r\n" +
                         QString::fromUtf8(error.what()));
  }
  return false;
}

void FrmConfig::LoadControls() {
  const connector::CSettings& settings = *settings_;
  chkSSL_->setChecked(settings.SSL());
  (settings.LAN() ? optLAN_ : optDialUp_)->setChecked(true);
  chkHangUp_->setChecked(!settings.LAN() && settings.HangUp());
  ConnectionChanged();
  chkCloseOnExit_->setChecked(settings.CloseOnExit());
  chkRunQvld_->setChecked(settings.RunQvld());
  txtInterval_->setText(QString::number(settings.Interval()));
  // A stored unit outside the list leaves it without a selection.
  const int unit = settings.IntervalQual() - kFirstIntervalQual;
  cboIntervalQual_->setCurrentIndex(unit >= 0 && unit < cboIntervalQual_->count() ? unit : -1);
  chkSaveLogs_->setChecked(settings.SaveLogOnExit());
  txtLogSize_->setText(QString::number(settings.LogSize()));
  txtUserID_->setText(Text(settings.UserName()));
  loaded_account_.user = txtUserID_->text();
  loaded_account_.server = cboServer_->Value();
  // The password as the settings file holds it.
  try {
    txtPassword_->setText(Text(settings.SettingsFile().GetTWSetting(
        connector::CSettings::Key(connector::CSettings::Setting::kPassword))));
  } catch (const platform::AutomationError& error) {
    if (error.number() != platform::kSettingNotFound) throw;
  }
  loaded_account_.password = txtPassword_->text();
  lblAccountName_->setText(Text(settings.AccountName()));
  // A stored value that names no version leaves the list without a selection.
  std::string version;
  try {
    version = settings.SettingsFile().GetTWSetting(settings::key::kX12Version);
  } catch (const platform::AutomationError& error) {
    if (error.number() != platform::kSettingNotFound) throw;
  }
  const settings::X12VersionChoice* choice = settings::X12VersionNamed(version);
  cboX12Version_->setCurrentIndex(choice ? cboX12Version_->findData(choice->value) : -1);
  loaded_x12_version_ = cboX12Version_->currentData().toString();
  chkParseLoadFiles_->setChecked(settings.ParseLoadFiles());
  const long format = settings.ErrorReportFmt();
  cboReportFormat_->setCurrentIndex(
      format >= 0 && format < cboReportFormat_->count() ? static_cast<int>(format) : -1);
}

void FrmConfig::FillTree() {
  // A first run has no document settings yet: "Refresh" downloads them.
  documents_ = connector::DocumentSettingsFile::LoadOrCreate(documents_path_);
  tvDocuments_->clear();
  for (const pugi::xml_node& document : documents_->Documents()) {
    if (std::string_view(document.name()) != "Document") continue;
    auto* top =
        new QTreeWidgetItem(tvDocuments_, {QString::fromUtf8(document.attribute("Name").value())});
    QFont bold = top->font(0);
    bold.setBold(true);
    top->setFont(0, bold);
    top->setData(0, kCodeRole, QString::fromUtf8(document.attribute("Code").value()));
    for (const auto& [caption, attribute] : {std::pair{"Input->", "InputPath"},
                                             {"Output->", "OutputPath"},
                                             {"FileName->", "RecNameAtt"}})
      new QTreeWidgetItem(top,
                          {caption + QString::fromUtf8(document.attribute(attribute).value())});
  }
  tvDocuments_->expandAll();
}

void FrmConfig::EditDocument(QTreeWidgetItem* item) {
  if (!item) return;
  // A child stands for its document.
  QTreeWidgetItem* top = item->parent() ? item->parent() : item;
  const std::string code = top->data(0, kCodeRole).toString().toStdString();
  try {
    // Edited on the file as it is now: another program may have changed it since.
    FillTree();
    pugi::xml_node document = documents_->FindByCode(code);
    if (!document) return;
    FrmDocSettings editor(boxes_, this);
    editor.SetNode(document);
    editor.DisplayData(settings_->EntityType());
    editor.exec();
    if (!editor.IsOk()) return;
    try {
      documents_->Save(documents_path_);
    } catch (const platform::AutomationError& error) {
      boxes_.ShowError(this, "The document settings could not be saved.\r\n" + ErrorText(error));
    }
    // What the tree shows is what the file holds, saved or not.
    FillTree();
  } catch (const platform::AutomationError& error) {
    boxes_.ShowError(this, "The document settings could not be read.\r\n" + ErrorText(error));
  }
}

QString FrmConfig::ServerShownAs() const {
  const QString address = Text(settings_->ServerName());
  if (address.isEmpty()) return "(no server is set)";
  for (const auto& [server, name] : servers_)
    if (Text(server) == address) return Text(name) + " (" + address + ")";
  return address;
}

void FrmConfig::Refresh() {
  try {
    settings_->GetIntDocuments();
  } catch (const platform::AutomationError& error) {
    boxes_.ShowError(this, "The document list could not be downloaded from the server " +
                               ServerShownAs() + ".\r\n" + ErrorText(error));
    return;
  }
  boxes_.ShowInfo(this, "Document List up to date!");
  try {
    FillTree();
  } catch (const platform::AutomationError& error) {
    boxes_.ShowError(this, "The document settings could not be read.\r\n" + ErrorText(error));
  }
}

void FrmConfig::ChangePassword() {
  FrmChangePassword dialog(boxes_, this);
  dialog.SetUserName(settings_->UserName());
  dialog.exec();
  if (!dialog.IsOk()) return;
  try {
    settings_->ChangePassword(dialog.CurrentPassword().toStdString(),
                              dialog.NewPassword().toStdString(),
                              dialog.Confirmation().toStdString());
  } catch (const platform::AutomationError& error) {
    boxes_.ShowError(this,
                     "Error Changing Password.\r\nPlease contact Halcyra Support Service with the "
                     "following Information:\r\n" +
                         ErrorText(error));
    return;
  }
  boxes_.ShowInfo(this, "Password changed!");
  txtPassword_->setText(dialog.NewPassword());
  changes_applied_ = true;
}

void FrmConfig::TurnPage(int step) {
  const int count = pages_->count();
  for (int page = pages_->currentIndex(), tries = 1; tries < count; ++tries) {
    page = (page + step + count) % count;
    if (pages_->isTabVisible(page) && pages_->isTabEnabled(page)) {
      pages_->setCurrentIndex(page);
      return;
    }
  }
}

void FrmConfig::ConnectionChanged() {
  chkHangUp_->setEnabled(!optLAN_->isChecked());
}

QString FrmConfig::Problem() const {
  const auto on = [this](int page, QWidget* control, const char* message) {
    pages_->setCurrentIndex(page);
    control->setFocus();
    return QString(message);
  };
  if (!cboServer_->HasValue())
    return on(kAccountPage, cboServer_, "Please select the server to connect");
  if (txtUserID_->text().trimmed().isEmpty())
    return on(kAccountPage, txtUserID_, "Please enter the User ID of the clearinghouse account");
  if (txtPassword_->text().trimmed().isEmpty())
    return on(kAccountPage, txtPassword_, "Please enter the Password of the clearinghouse account");
  if (cboX12Version_->currentIndex() < 0)
    return on(kAccountPage, cboX12Version_, "Please select the X12 version of the claims");
  // Hidden pages cannot be corrected, and are not written.
  if (hide_docs_tab_) return {};
  long number = 0;
  if (!WholeNumber(txtInterval_->text(), number))
    return on(kApplicationPage, txtInterval_, "The interval must be numeric!");
  if (number <= 0)
    return on(kApplicationPage, txtInterval_, "The interval must be greater than zero!");
  if (cboIntervalQual_->currentIndex() < 0)
    return on(kApplicationPage, cboIntervalQual_, "Please select an interval qualifier");
  if (!WholeNumber(txtLogSize_->text(), number))
    return on(kApplicationPage, txtLogSize_, "The log Size must be numeric!");
  if (number <= 0)
    return on(kApplicationPage, txtLogSize_, "The log size must be greater than zero!");
  if (cboReportFormat_->currentIndex() < 0)
    return on(kApplicationPage, cboReportFormat_, "You must specify the reporting format!");
  return {};
}

void FrmConfig::Apply() {
  // Written over the file as it is now, not as it was loaded: each write saves the
  // whole file, and another program may have changed it meanwhile.
  connector::CSettings settings;
  settings.SetSSL(chkSSL_->isChecked());
  settings.SetLAN(optLAN_->isChecked());
  settings.SetHangUp(chkHangUp_->isChecked() && optDialUp_->isChecked());
  if (!hide_docs_tab_) {
    long number = 0;
    settings.SetRunQvld(chkRunQvld_->isChecked());
    settings.SetCloseOnExit(chkCloseOnExit_->isChecked());
    WholeNumber(txtInterval_->text(), number);
    settings.SetInterval(number);
    settings.SetIntervalQual(
        static_cast<std::int16_t>(cboIntervalQual_->currentIndex() + kFirstIntervalQual));
    settings.SetSaveLogOnExit(chkSaveLogs_->isChecked());
    WholeNumber(txtLogSize_->text(), number);
    settings.SetLogSize(number);
    settings.SetParseLoadFiles(chkParseLoadFiles_->isChecked());
    settings.SetErrorReportFmt(cboReportFormat_->currentIndex());
  }
  // The account: only what the user changed here is written, so a value another
  // program stored meanwhile is not put back.
  if (cboServer_->Value() != loaded_account_.server)
    settings.SetServerName(cboServer_->Value().toStdString());
  if (txtUserID_->text().trimmed() != loaded_account_.user.trimmed())
    settings.SetUserName(txtUserID_->text().trimmed().toStdString());
  if (txtPassword_->text() != loaded_account_.password)
    settings.SetPassword(txtPassword_->text().toStdString());
  const QString version = cboX12Version_->currentData().toString();
  if (version != loaded_x12_version_)
    settings.SettingsFile().SetTWSetting(settings::key::kX12Version, version.toStdString());
}

void FrmConfig::Ok() {
  if (const QString problem = Problem(); !problem.isEmpty()) {
    boxes_.ShowError(this, problem);
    return;
  }
  try {
    Apply();
  } catch (const platform::AutomationError& error) {
    boxes_.ShowError(this, "The settings could not be saved.\r\n" + ErrorText(error));
    return;
  }
  boxes_.ShowInfo(this, "Changes applied!");
  changes_applied_ = true;
  accept();
}

void FrmConfig::reject() {
  changes_applied_ = false;
  QDialog::reject();
}

}  // namespace halcyra::configtool
