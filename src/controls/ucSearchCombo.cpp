/*
 * A search combo made from a line edit, a drop button and a list view over a SearchComboModel. The
 * first FillList runs the host's query once and keeps the rows in memory. Typing then filters
 * those rows through TextChanged and opens the list. Enter or a click either chooses a row, which
 * sets the data value and emits Change, or emits NotInList for unknown text. quiet_ marks text set
 * by the control itself, and AutomationError raised by user actions reaches the host as FillError
 * through Guarded.
 */
#include "controls/ucSearchCombo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <charconv>
#include <cmath>
#include <vector>

#include "controls/SearchComboModel.h"
#include "gui/Twips.h"
#include "platform/AutomationError.h"
#include "platform/database/Connection.h"

namespace halcyra::controls {
namespace {

using gui::Px;
using gui::Twips;

namespace database = platform::database;

// Sets the flag for one scope and puts back what it was, however the scope is left.
class QuietScope {
 public:
  // Saving the previous value lets scopes nest, so an inner scope leaves quiet_ set for the outer
  // one.
  explicit QuietScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~QuietScope() { flag_ = before_; }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  bool& flag_;
  bool before_;
};

std::string Std(const QString& text) {
  return text.toStdString();
}

// A whole number as the host's language converts one: decimal text, a fraction
// rounded half to even; anything else is a type mismatch.
qint64 WholeNumber(const QString& text, const char* source) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  // Integer text is taken as it is. Otherwise a finite double below about 9.2e18 in size, which
  // fits qint64, is rounded in the current mode (half to even by default), so "2.5" gives 2 and
  // "3.5" gives 4.
  const qint64 whole = trimmed.toLongLong(&ok);
  if (ok) return whole;
  const double number = trimmed.toDouble(&ok);
  if (ok && std::isfinite(number) && std::fabs(number) < 9.2e18)
    return static_cast<qint64>(std::nearbyint(number));
  platform::RaisePlatformError(platform::kTypeMismatch, source, Std(text));
}

// A row identifier read from the query's first column.
qint64 Identifier(const std::string& text) {
  qint64 value = 0;
  // from_chars handles the plain integer case. Text with spaces, a leading '+' or a fraction such
  // as "12.0" goes through WholeNumber.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return value;
  return WholeNumber(QString::fromStdString(text), "ucSearchCombo.FillList");
}

int TwipsFrom(const QString& text, const char* source) {
  bool ok = false;
  const double twips = text.trimmed().toDouble(&ok);
  // Accepts 0 to 10,000,000 twips, rounded to whole twips. Anything else raises kTypeMismatch with
  // the property name as source.
  if (!ok || !std::isfinite(twips) || twips < 0 || twips > 1e7)
    platform::RaisePlatformError(platform::kTypeMismatch, source, Std(text));
  return static_cast<int>(std::lround(twips));
}

QFont ButtonFont() {
  QFont font("Verdana");
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

QColor DefaultBackColor() {
  return QApplication::palette().color(QPalette::Button);
}
QColor DefaultForeColor() {
  return QApplication::palette().color(QPalette::ButtonText);
}
QColor DefaultComboBackColor() {
  return QApplication::palette().color(QPalette::Base);
}

}  // namespace

ucSearchCombo::ucSearchCombo(QWidget* parent)
    : QWidget(parent),
      txtKeyLog_(new QLineEdit(this)),
      btnDrop_(new QToolButton(this)),
      cmbDrop_(new QListView(this)),
      model_(new SearchComboModel(this)),
      back_color_(DefaultBackColor()),
      combo_back_color_(DefaultComboBackColor()),
      fore_color_(DefaultForeColor()) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  txtKeyLog_->setObjectName("txtKeyLog");
  btnDrop_->setObjectName("btnDrop");
  cmbDrop_->setObjectName("cmbDrop");

  btnDrop_->setArrowType(Qt::DownArrow);
  btnDrop_->setFont(ButtonFont());
  // NoFocus keeps the keyboard in the text box when the button is clicked, and raise draws the
  // button over the box it overlaps.
  btnDrop_->setFocusPolicy(Qt::NoFocus);
  btnDrop_->resize(Px(kButtonWidthTwips), Px(kButtonHeightTwips));
  btnDrop_->raise();

  cmbDrop_->setModel(model_);
  cmbDrop_->setSelectionMode(QAbstractItemView::SingleSelection);
  cmbDrop_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every item is one line: the view need not measure 20,000 of them.
  cmbDrop_->setUniformItemSizes(true);
  cmbDrop_->hide();

  // Design layout; the first resize then spreads the parts over the control's width.
  txtKeyLog_->setGeometry(0, 0, Px(kListWidthTwips), Px(kTextHeightTwips));
  cmbDrop_->setGeometry(0, Px(kListTopTwips), Px(kListWidthTwips), Px(kListHeightTwips));
  btnDrop_->move(Px(kListWidthTwips - kButtonInsetTwips), Px(kButtonTopTwips));
  resize(Px(kWidthTwips), Px(kHeightTwips));

  // Mouse clicks reach the list's viewport, not the list itself, so both get the filter.
  txtKeyLog_->installEventFilter(this);
  cmbDrop_->installEventFilter(this);
  cmbDrop_->viewport()->installEventFilter(this);
  // textEdited fires only for the user's edits, not for setText, so code that sets the text calls
  // TextChanged itself.
  connect(txtKeyLog_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Guarded([&] { TextChanged(text); }); });
  connect(btnDrop_, &QToolButton::clicked, this, [this] { ToggleFromClick(); });
  ApplyColors();
}

ucSearchCombo::~ucSearchCombo() = default;

template <class Step>
void ucSearchCombo::Guarded(Step step) {
  // Only AutomationError is turned into FillError; any other exception propagates out of the step.
  try {
    step();
  } catch (const platform::AutomationError& error) {
    emit FillError(error.number(), QString::fromStdString(error.source()),
                   QString::fromStdString(error.description()));
  }
}

void ucSearchCombo::FillData() {
  // Dropping the rows makes the FillList called through ResetText run the query again.
  model_->ClearRows();
  ResetText();
}

void ucSearchCombo::FetchRows() {
  // The host's query runs as given; the control adds only the name column's
  // condition and order. What the user types is matched in memory, never in SQL.
  const QString sql =
      combo_sql_ + " AND " + combo_name_field_ + " LIKE '%' ORDER BY " + combo_name_field_ + " ASC";
  database::Connection connection(Std(connection_string_));
  database::Recordset rows = connection.OpenRecordset(Std(sql));
  std::vector<SearchComboModel::Row> fetched;
  for (; !rows.IsEOF(); rows.MoveNext())
    fetched.push_back({Identifier(rows.Field(0)), QString::fromStdString(rows.Field(1))});
  rows.Close();
  model_->SetRows(std::move(fetched));
}

void ucSearchCombo::FillList(const QString& filter) {
  if (!model_->HasRows()) {
    // Until the rows arrive the list holds the default item alone.
    model_->Filter({});
    FetchRows();
  }
  model_->Filter(filter);
  // Every refill ends with no selection, so a caller that wants an item, as ResetText does, must
  // select it afterwards.
  SetListIndex(-1);
}

void ucSearchCombo::ResetText() {
  QuietScope quiet(quiet_);
  txtKeyLog_->setText(default_text_);
  FillList({});
  // Selecting the default item makes DataValue "0". selectAll lets the next keystroke replace the
  // default text.
  SetListIndex(0);
  txtKeyLog_->selectAll();
}

void ucSearchCombo::TextChanged(const QString& text) {
  // Text set by the control refills the full list only when it is the default text, and never
  // opens the list.
  if (quiet_) {
    if (text == default_text_) FillList({});
    return;
  }
  FillList(text);
  if (!IsListOpen()) OpenList(true);
}

bool ucSearchCombo::IsListOpen() const {
  return cmbDrop_->isVisibleTo(this);
}

void ucSearchCombo::OpenList(bool open) {
  cmbDrop_->setVisible(open);
  // The control's height includes the list only while it is open: a 21 px text box and a 200 px
  // list give 221 px. updateGeometry makes layouts ask sizeHint again.
  const int height = txtKeyLog_->height() + (open ? cmbDrop_->height() : 0);
  resize(width(), height);
  updateGeometry();
  // Open, the list lies over whatever the host placed below the control.
  if (open) raise();
}

void ucSearchCombo::ToggleFromClick() {
  OpenList(!IsListOpen());
  txtKeyLog_->setFocus();
  txtKeyLog_->selectAll();
}

void ucSearchCombo::ChooseRow() {
  OpenList(false);
  {
    // TextChanged runs quietly here, so setting the chosen name does not filter and reopen the
    // list.
    QuietScope quiet(quiet_);
    const QString text = ListText();
    if (text != txtKeyLog_->text()) {
      txtKeyLog_->setText(text);
      TextChanged(text);
    }
    emit Change();
    const int item = ListIndex();
    // SetDataValue resets the text and selects the row again by its identifier. With nothing
    // selected, the value is "0".
    SetDataValue(item >= 0 ? QString::number(model_->Identifier(item)) : QString("0"));
  }
  txtKeyLog_->setFocus();
  txtKeyLog_->selectAll();
}

void ucSearchCombo::EnterInText() {
  OpenList(false);
  const QString text = txtKeyLog_->text();
  int item = ListIndex();
  // Runs only when nothing is selected and the text is not the default. Items from 1 on are the
  // shown rows, compared ignoring case.
  if (item < 0 && text != default_text_) {
    // A name typed in full is that row, not a new one.
    for (int i = 1; i < model_->rowCount(); ++i) {
      if (model_->Name(i).compare(text, Qt::CaseInsensitive) == 0) {
        SetListIndex(i);
        item = i;
        break;
      }
    }
  }
  if (item >= 0 || text == default_text_) {
    ChooseRow();
    return;
  }
  // Text that matches no shown row goes to the host through NotInList. The list stays closed and
  // nothing is chosen.
  QVariant new_data = text;
  emit NotInList(new_data);
}

int ucSearchCombo::ListIndex() const {
  const QModelIndexList selected = cmbDrop_->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void ucSearchCombo::SetListIndex(int item) {
  // Out-of-range values, -1 included, clear both the selection and the current item. In
  // SingleSelection mode, setCurrentIndex also selects the item.
  if (item < 0 || item >= model_->rowCount()) {
    cmbDrop_->clearSelection();
    cmbDrop_->setCurrentIndex(QModelIndex());
    return;
  }
  const QModelIndex index = model_->index(item);
  cmbDrop_->setCurrentIndex(index);
  cmbDrop_->scrollTo(index);
}

QString ucSearchCombo::ListText() const {
  const int item = ListIndex();
  return item >= 0 ? model_->Name(item) : QString();
}

QString ucSearchCombo::DropWidth() const {
  return QString::number(list_width_twips_);
}

void ucSearchCombo::SetDropWidth(const QString& twips) {
  // Lays out the text box and the list at the new width, and keeps the button kButtonInsetTwips
  // from the list's right edge.
  list_width_twips_ = TwipsFrom(twips, "ucSearchCombo.DropWidth");
  const int width_px = Px(list_width_twips_);
  cmbDrop_->setGeometry(0, Px(kListTopTwips), width_px, Px(list_height_twips_));
  txtKeyLog_->setGeometry(0, 0, width_px, Px(kTextHeightTwips));
  btnDrop_->move(Px(list_width_twips_ - kButtonInsetTwips), Px(kButtonTopTwips));
}

QString ucSearchCombo::DropHeight() const {
  return QString::number(list_height_twips_);
}

void ucSearchCombo::SetDropHeight(const QString& twips) {
  list_height_twips_ = TwipsFrom(twips, "ucSearchCombo.DropHeight");
  cmbDrop_->resize(cmbDrop_->width(), Px(list_height_twips_));
  // An open list's new height is carried over to the control's height.
  if (IsListOpen()) OpenList(true);
}

void ucSearchCombo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Every resize sets the drop width from the control's width: 200 px becomes "3000" twips and
  // then 200 px again.
  SetDropWidth(QString::number(Twips(width())));
}

QSize ucSearchCombo::sizeHint() const {
  return {Px(kWidthTwips), txtKeyLog_->height() + (IsListOpen() ? cmbDrop_->height() : 0)};
}

QString ucSearchCombo::DataValue() const {
  const int item = ListIndex();
  return item >= 0 ? QString::number(model_->Identifier(item)) : QString("0");
}

void ucSearchCombo::SetDataValue(const QString& value) {
  // Without a connection string no rows can be fetched, so the value is ignored.
  if (connection_string_.isEmpty()) return;
  const qint64 identifier = WholeNumber(value, "ucSearchCombo.DataValue");
  ResetText();
  int found = -1;
  // Item 0 has identifier 0, so value 0 selects the default item unless a row with identifier 0
  // comes later.
  for (int i = 0; i < model_->rowCount(); ++i)
    if (model_->Identifier(i) == identifier) found = i;  // the last one wins
  if (found < 0) return;
  SetListIndex(found);
  QuietScope quiet(quiet_);
  const QString text = ListText();
  if (text != txtKeyLog_->text()) {
    txtKeyLog_->setText(text);
    TextChanged(text);
  }
}

QString ucSearchCombo::DataText() const {
  return txtKeyLog_->text();
}

void ucSearchCombo::SetDataText(const QString& text) {
  // Unlike SetDataValue this is not quiet, so new text filters the list and opens it.
  if (text == txtKeyLog_->text()) return;
  txtKeyLog_->setText(text);
  TextChanged(text);
}

void ucSearchCombo::SetDefaultText(const QString& text) {
  default_text_ = text;
  model_->SetDefaultText(text);
}

bool ucSearchCombo::Enabled() const {
  // Reads cmbDrop_'s state, which SetEnabled and ReadProperties keep equal to the control's.
  return cmbDrop_->isEnabled();
}

void ucSearchCombo::SetEnabled(bool enabled) {
  setEnabled(enabled);
  txtKeyLog_->setEnabled(enabled);
  cmbDrop_->setEnabled(enabled);
  emit PropertyChanged("Enabled");
}

void ucSearchCombo::SetBackColor(const QColor& color) {
  back_color_ = color;
  ApplyColors();
  emit PropertyChanged("BackColor");
}

void ucSearchCombo::SetComboBackColor(const QColor& color) {
  combo_back_color_ = color;
  ApplyColors();
  emit PropertyChanged("ComboBackColor");
}

void ucSearchCombo::SetForeColor(const QColor& color) {
  fore_color_ = color;
  ApplyColors();
  emit PropertyChanged("ForeColor");
}

void ucSearchCombo::SetFont(const QFont& font) {
  setFont(font);
  txtKeyLog_->setFont(font);
  cmbDrop_->setFont(font);
  emit PropertyChanged("Font");
}

void ucSearchCombo::ApplyColors() {
  QPalette own = palette();
  own.setColor(QPalette::Window, back_color_);
  own.setColor(QPalette::WindowText, fore_color_);
  setPalette(own);
  // Without auto fill, the Window colour would not paint the control's background.
  setAutoFillBackground(true);
  for (QWidget* part : {static_cast<QWidget*>(txtKeyLog_), static_cast<QWidget*>(cmbDrop_)}) {
    QPalette colors = part->palette();
    colors.setColor(QPalette::Base, combo_back_color_);
    colors.setColor(QPalette::Text, fore_color_);
    part->setPalette(colors);
  }
  // appearance_ 0 draws a flat text box and list; any other value keeps the frame and a sunken
  // list.
  txtKeyLog_->setFrame(appearance_ != 0);
  cmbDrop_->setFrameShadow(appearance_ != 0 ? QFrame::Sunken : QFrame::Plain);
}

void ucSearchCombo::ReadProperties(const QVariantMap& bag) {
  // Missing keys take the defaults that WriteProperties leaves out, so no "Font" means the
  // container's font.
  const QFont container_font = parentWidget() ? parentWidget()->font() : QApplication::font();
  back_color_ = bag.value("BackColor", DefaultBackColor()).value<QColor>();
  fore_color_ = bag.value("ForeColor", DefaultForeColor()).value<QColor>();
  combo_back_color_ = bag.value("ComboBackColor", DefaultComboBackColor()).value<QColor>();
  appearance_ = bag.value("Appearance", 1).toInt();
  ApplyColors();
  const bool enabled = bag.value("Enabled", true).toBool();
  setEnabled(enabled);
  txtKeyLog_->setEnabled(enabled);
  cmbDrop_->setEnabled(enabled);
  const QFont font = bag.value("Font", container_font).value<QFont>();
  setFont(font);
  txtKeyLog_->setFont(font);
  cmbDrop_->setFont(font);
}

QVariantMap ucSearchCombo::WriteProperties() const {
  const QFont container_font = parentWidget() ? parentWidget()->font() : QApplication::font();
  QVariantMap bag;
  if (back_color_ != DefaultBackColor()) bag["BackColor"] = back_color_;
  if (fore_color_ != DefaultForeColor()) bag["ForeColor"] = fore_color_;
  if (!Enabled()) bag["Enabled"] = false;
  if (font() != container_font) bag["Font"] = font();
  if (combo_back_color_ != DefaultComboBackColor()) bag["ComboBackColor"] = combo_back_color_;
  bag["Visible"] = true;
  return bag;
}

bool ucSearchCombo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtKeyLog_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Down:
        if (!IsListOpen()) OpenList(true);
        // Down opens the list if needed and moves the keyboard into it.
        cmbDrop_->setFocus();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Guarded([this] { EnterInText(); });
        return true;
      case Qt::Key_Escape:
        OpenList(false);
        return true;
      default:
        return false;
    }
  }
  if (watched == txtKeyLog_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ToggleFromClick();
    // Returning false lets the line edit still handle the release, for example to place the
    // cursor.
    return false;
  }
  if (watched == cmbDrop_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
        // Up moves inside the list as usual. From the first row, or with no current row, it
        // returns focus to the text box.
        if (cmbDrop_->currentIndex().row() > 0) return false;
        txtKeyLog_->setFocus();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Guarded([this] { ChooseRow(); });
        return true;
      case Qt::Key_Escape:
        OpenList(false);
        txtKeyLog_->setFocus();
        return true;
      default:
        return false;
    }
  }
  if (watched == cmbDrop_->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // ChooseRow reads the row the press selected, and the release is consumed.
    Guarded([this] { ChooseRow(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace halcyra::controls
