#include "configtool/FrmDocSettings.h"

#include <unistd.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

#include "configtool/FormLook.h"
#include "configtool/MaskedEdit.h"
#include "gui/Twips.h"

namespace halcyra::configtool {
namespace {

using gui::Px;

constexpr const char* kDefaultPort = "21";

// The row delimiters offered, with the values stored for them.
constexpr std::pair<const char*, const char*> kDelimiters[] = {
    {"(Other)", ""}, {"CRLF", "2"}, {"CR", "4"}, {"LF", "5"}, {"CR + LF", "6"},
    {"~", "~"},      {"'", "'"},    {"+", "+"},  {"*", "*"},
};

QString Attribute(const pugi::xml_node& node, const char* name) {
  return QString::fromUtf8(node.attribute(name).value());
}

// An existing attribute keeps its place; a missing one is appended.
void Write(pugi::xml_node node, const char* name, const QString& value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(value.toUtf8().constData());
}

// A TCP port in decimal digits only.
bool IsPort(const QString& text) {
  if (text.isEmpty() || text.size() > 5) return false;
  for (QChar c : text)
    if (c < '0' || c > '9') return false;
  const int port = text.toInt();
  return port >= 1 && port <= 65535;
}

QString WithSeparator(const QString& folder) {
  return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

// Whether a file can be made in the folder: tried rather than judged from the mode
// bits, which say nothing of read-only mounts or of root.
bool CanWriteIn(const QString& folder) {
  std::string probe = (WithSeparator(folder) + ".halcyra-probe-XXXXXX").toStdString();
  const int descriptor = mkstemp(probe.data());
  if (descriptor < 0) return false;
  close(descriptor);
  unlink(probe.c_str());
  return true;
}

QLineEdit* TextBox(QWidget* parent) {
  return new QLineEdit(parent);
}

QLabel* Caption(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

FrmDocSettings::FrmDocSettings(MessageBoxes boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      boxes_(std::move(boxes)),
      lblName_(new QLabel(this)),
      pages_(new QTabWidget(this)),
      txtInbound_(TextBox(this)),
      txtFileName_(TextBox(this)),
      txtSendFiles_(TextBox(this)),
      txtOutbound_(TextBox(this)),
      txtHistory_(TextBox(this)),
      dirInbound_(new ucChooseDir(this)),
      dirOutbound_(new ucChooseDir(this)),
      dirHistory_(new ucChooseDir(this)),
      chkCompact_(new QCheckBox("Merge Directory Files into a single File before Sending", this)),
      cboDelimiter_(new ucValuedCombo(this)),
      txtOther_(TextBox(this)),
      txtFtpServer_(TextBox(this)),
      txtFtpPort_(TextBox(this)),
      txtFtpUser_(TextBox(this)),
      txtFtpPassword_(MaskedEdit(this)),
      txtFtpConfirmation_(MaskedEdit(this)),
      txtFtpInbound_(TextBox(this)),
      txtFtpOutbound_(TextBox(this)),
      txtFtpFileExt_(TextBox(this)),
      btnOk_(new QPushButton("&Ok", this)),
      btnCancel_(new QPushButton("&Cancel", this)) {
  setWindowTitle(kTitle);
  SetProductIcon(*this);

  QFont bold = lblName_->font();
  bold.setBold(true);
  lblName_->setFont(bold);
  lblName_->setTextFormat(Qt::PlainText);

  auto* directories = new QWidget;
  auto* grid = new QGridLayout(directories);
  const std::tuple<const char*, QLineEdit*, ucChooseDir*> folder_rows[] = {
      {"Inbound", txtInbound_, dirInbound_},
      {"File Name and Extension", txtFileName_, nullptr},
      {"Send files named", txtSendFiles_, nullptr},
      {"Outbound", txtOutbound_, dirOutbound_},
      {"Outbound History", txtHistory_, dirHistory_},
  };
  int row = 0;
  for (const auto& [caption, text_box, button] : folder_rows) {
    QLineEdit* field = text_box;
    ucChooseDir* chooser = button;
    grid->addWidget(Caption(caption, field, directories), row, 0);
    if (chooser) {
      grid->addWidget(field, row, 1);
      grid->addWidget(chooser, row, 2);
      connect(chooser, &ucChooseDir::DirChosen, field, &QLineEdit::setText);
      // The chooser opens at the folder the field names.
      connect(chooser, &QToolButton::pressed, this,
              [chooser, field] { chooser->SetStartFolder(field->text()); });
    } else {
      grid->addWidget(field, row, 1, 1, 2);
    }
    ++row;
  }
  grid->addWidget(chkCompact_, row++, 0, 1, 3);
  for (const auto& [caption, value] : kDelimiters) cboDelimiter_->AddItem(caption, value);
  auto* delimiter = new QHBoxLayout;
  delimiter->addWidget(cboDelimiter_);
  delimiter->addSpacing(Px(240));
  delimiter->addWidget(Caption("Other", txtOther_, directories));
  delimiter->addWidget(txtOther_);
  grid->addWidget(Caption("Row Delimiter", cboDelimiter_, directories), row, 0);
  grid->addLayout(delimiter, row++, 1, 1, 2);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  // "Other" is the delimiter only while "(Other)" is selected.
  connect(cboDelimiter_, &QComboBox::currentIndexChanged, this, [this] {
    txtOther_->setEnabled(cboDelimiter_->HasValue() && cboDelimiter_->Value().isEmpty());
  });

  auto* ftp = new QWidget;
  auto* ftp_grid = new QGridLayout(ftp);
  const std::pair<const char*, QLineEdit*> ftp_rows[] = {
      {"User Name", txtFtpUser_},
      {"Password", txtFtpPassword_},
      {"Confirmation", txtFtpConfirmation_},
      {"Inbound Directory", txtFtpInbound_},
      {"Outbound Directory", txtFtpOutbound_},
      {"Read files named", txtFtpFileExt_},
  };
  txtFtpPort_->setMaximumWidth(Px(900));
  ftp_grid->addWidget(Caption("Server", txtFtpServer_, ftp), 0, 0);
  ftp_grid->addWidget(txtFtpServer_, 0, 1);
  ftp_grid->addWidget(Caption("Port", txtFtpPort_, ftp), 0, 2);
  ftp_grid->addWidget(txtFtpPort_, 0, 3);
  row = 1;
  for (const auto& [caption, field] : ftp_rows) {
    ftp_grid->addWidget(Caption(caption, field, ftp), row, 0);
    ftp_grid->addWidget(field, row++, 1, 1, 3);
  }
  ftp_grid->setRowStretch(row, 1);
  ftp_grid->setColumnStretch(1, 1);

  pages_->addTab(directories, "Directories");
  pages_->addTab(ftp, "FTP");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {btnOk_, btnCancel_}) {
    button->setMinimumWidth(Px(1215));
    buttons->addWidget(button);
  }
  btnOk_->setDefault(true);
  btnCancel_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblName_);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);

  PaintForm(*this);
  setFixedSize(Px(kWidthTwips), Px(kHeightTwips));
  if (parent) move(parent->window()->geometry().center() - rect().center());

  connect(btnOk_, &QPushButton::clicked, this, &FrmDocSettings::Ok);
  connect(btnCancel_, &QPushButton::clicked, this, &FrmDocSettings::reject);
}

void FrmDocSettings::DisplayData(const std::string& EntityType) {
  lblName_->setText(Attribute(node_, "Name"));
  txtInbound_->setText(Attribute(node_, "InputPath"));
  txtFileName_->setText(Attribute(node_, "RecNameAtt"));
  txtSendFiles_->setText(Attribute(node_, "LocalFileExt"));
  txtOutbound_->setText(Attribute(node_, "OutputPath"));
  txtHistory_->setText(Attribute(node_, "HistoryPath"));
  chkCompact_->setChecked(Attribute(node_, "Compact") == "1");
  const QString delimiter = Attribute(node_, "RowDelimiter");
  txtOther_->clear();
  if (!cboDelimiter_->SetValue(delimiter)) {
    txtOther_->setText(delimiter);
    cboDelimiter_->SetValue("");
  }
  txtFtpServer_->setText(Attribute(node_, "FTPServer"));
  txtFtpPort_->setText(Attribute(node_, "FTPPort"));
  txtFtpUser_->setText(Attribute(node_, "FTPUserName"));
  txtFtpPassword_->setText(Attribute(node_, "FTPPassword"));
  txtFtpConfirmation_->setText(Attribute(node_, "FTPPassword"));
  txtFtpInbound_->setText(Attribute(node_, "FTPInbound"));
  txtFtpOutbound_->setText(Attribute(node_, "FTPOutbound"));
  txtFtpFileExt_->setText(Attribute(node_, "FTPFileExt"));
  pages_->setTabVisible(kFtpPage, EntityType == "I");
  pages_->setCurrentIndex(kDirectoriesPage);
}

QString FrmDocSettings::FolderProblem(const QString& folder, const char* missing,
                                      const char* unwritable) {
  if (folder.isEmpty()) return {};
  if (!QFileInfo(folder).isDir()) return missing;
  if (!CanWriteIn(folder)) return unwritable;
  return {};
}

void FrmDocSettings::Ok() {
  if (txtFtpPassword_->text() != txtFtpConfirmation_->text()) {
    boxes_.ShowError(this, "FTP server password and its confirmation must match!");
    return;
  }
  if (!IsPort(txtFtpPort_->text().trimmed())) txtFtpPort_->setText(kDefaultPort);

  const std::tuple<QLineEdit*, const char*, const char*> folders[] = {
      {txtHistory_, "The specified history folder does not exists!",
       "The specified history folder can not be written to!"},
      {txtInbound_, "The specified inbound folder does not exists!",
       "The specified inbound folder can not be written to!"},
      {txtOutbound_, "The outbound folder does not exists!",
       "The outbound folder can not be written to!"},
  };
  for (const auto& [field, missing, unwritable] : folders) {
    const QString problem = FolderProblem(field->text(), missing, unwritable);
    if (!problem.isEmpty()) {
      boxes_.ShowError(this, problem);
      pages_->setCurrentIndex(kDirectoriesPage);
      field->setFocus();
      return;
    }
  }

  const bool other = cboDelimiter_->HasValue() && cboDelimiter_->Value().isEmpty();
  Write(node_, "Name", Attribute(node_, "Name"));
  Write(node_, "RecNameAtt", txtFileName_->text());
  Write(node_, "RowDelimiter", other ? txtOther_->text() : cboDelimiter_->Value());
  Write(node_, "InputPath", WithSeparator(txtInbound_->text()));
  Write(node_, "OutputPath", WithSeparator(txtOutbound_->text()));
  Write(node_, "HistoryPath", WithSeparator(txtHistory_->text()));
  Write(node_, "Compact", chkCompact_->isChecked() ? "1" : "0");
  Write(node_, "LocalFileExt", txtSendFiles_->text());
  Write(node_, "FTPFileExt", txtFtpFileExt_->text());
  Write(node_, "FTPInbound", txtFtpInbound_->text());
  Write(node_, "FTPOutbound", txtFtpOutbound_->text());
  Write(node_, "FTPPassword", txtFtpPassword_->text());
  Write(node_, "FTPPort", txtFtpPort_->text().trimmed());
  Write(node_, "FTPServer", txtFtpServer_->text());
  Write(node_, "FTPUserName", txtFtpUser_->text());
  is_ok_ = true;
  accept();
}

void FrmDocSettings::reject() {
  is_ok_ = false;
  QDialog::reject();
}

}  // namespace halcyra::configtool
