#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QListView>
#include <QString>
#include <QToolButton>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

namespace halcyra::controls {

class SearchComboModel;

// A type-ahead combo box over a query of the host's database: the user types part of
// a name, the list shows the rows whose name contains it, and choosing a row makes its
// identifier the control's DataValue. The host sets ConnectionString, ComboSQL (which
// ends in a WHERE clause; its first column is a whole-number identifier, its second
// the name), ComboNameField and DefaultText, then calls FillData. The rows are fetched
// once per FillData and filtered in memory: the typed text never reaches the database.
//
// Errors of the database while fetching are automation errors raised by the call that
// fetched (FillData, SetDataValue, SetDataText); a fetch caused by the user's typing
// or choosing is reported through FillError instead, since no call of the host is
// there to raise into. Child widgets are owned by the control; GUI thread only.
class ucSearchCombo : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString DropWidth READ DropWidth WRITE SetDropWidth)
  Q_PROPERTY(QString DropHeight READ DropHeight WRITE SetDropHeight)
  Q_PROPERTY(QString DataValue READ DataValue WRITE SetDataValue)
  Q_PROPERTY(QString DataText READ DataText WRITE SetDataText)
  Q_PROPERTY(QString DefaultText READ DefaultText WRITE SetDefaultText)
  Q_PROPERTY(QString ComboSQL READ ComboSQL WRITE SetComboSQL)
  Q_PROPERTY(QString ComboNameField READ ComboNameField WRITE SetComboNameField)
  Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
  Q_PROPERTY(QColor ComboBackColor READ ComboBackColor WRITE SetComboBackColor)
  Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
  Q_PROPERTY(QFont Font READ Font WRITE SetFont)

 public:
  // Design size of the control and its parts, in twips.
  static constexpr int kWidthTwips = 4815;
  static constexpr int kHeightTwips = 1680;
  static constexpr int kTextHeightTwips = 315;
  static constexpr int kListTopTwips = 300;
  static constexpr int kListWidthTwips = 4695;
  static constexpr int kListHeightTwips = 1200;
  static constexpr int kButtonTopTwips = 30;
  static constexpr int kButtonWidthTwips = 250;
  static constexpr int kButtonHeightTwips = 260;
  // The button's left edge lies this far before the list's right edge.
  static constexpr int kButtonInsetTwips = 285;

  explicit ucSearchCombo(QWidget* parent = nullptr);
  ~ucSearchCombo() override;

  // Drops the rows held, shows DefaultText and fetches the rows anew.
  void FillData();

  // Twips, as text.
  QString DropWidth() const;
  void SetDropWidth(const QString& twips);
  QString DropHeight() const;
  void SetDropHeight(const QString& twips);

  // The chosen row's identifier as text; "0" when no item is selected.
  QString DataValue() const;
  // Shows the row with that identifier (a whole number); an identifier that is not
  // among the rows leaves DefaultText. Does nothing before ConnectionString is set.
  void SetDataValue(const QString& value);
  QString DataText() const;
  // As typing: filters the list and opens it.
  void SetDataText(const QString& text);

  QString DefaultText() const { return default_text_; }
  void SetDefaultText(const QString& text);
  QString ComboSQL() const { return combo_sql_; }
  void SetComboSQL(const QString& sql) { combo_sql_ = sql; }
  QString ComboNameField() const { return combo_name_field_; }
  void SetComboNameField(const QString& field) { combo_name_field_ = field; }
  QString ConnectionString() const { return connection_string_; }
  void SetConnectionString(const QString& text) { connection_string_ = text; }

  bool Enabled() const;
  void SetEnabled(bool enabled);
  QColor BackColor() const { return back_color_; }
  void SetBackColor(const QColor& color);
  QColor ComboBackColor() const { return combo_back_color_; }
  void SetComboBackColor(const QColor& color);
  QColor ForeColor() const { return fore_color_; }
  void SetForeColor(const QColor& color);
  QFont Font() const { return font(); }
  void SetFont(const QFont& font);

  // The properties saved with the host's form: a value equal to its default is left
  // out, Visible is always written as true, Appearance (0 flat, 1 sunken) is read only.
  void ReadProperties(const QVariantMap& bag);
  QVariantMap WriteProperties() const;

  bool IsListOpen() const;
  // The selected list item, -1 for none.
  int ListIndex() const;

  QLineEdit* txtKeyLog() const { return txtKeyLog_; }
  QToolButton* btnDrop() const { return btnDrop_; }
  QListView* cmbDrop() const { return cmbDrop_; }

  QSize sizeHint() const override;

 signals:
  // The published events, in their order. The control raises only Change (a row was
  // chosen; DataValue already reads the chosen row) and NotInList (Enter on a text
  // that names no row); the others are part of the interface for hosts that forward
  // them.
  void Click();
  void Change();
  void NotInList(QVariant& NewData);
  void KeyPress(int& KeyAscii);
  void KeyUp(int& KeyCode, int& Shift);
  void KeyDown(int& KeyCode, int& Shift);

  // The rows could not be fetched for the user's typing or choosing.
  void FillError(int Number, const QString& Source, const QString& Description);
  // A saved property changed; the host's form has something to save.
  void PropertyChanged(const QString& Name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillList(const QString& filter);
  void FetchRows();
  void ResetText();
  void TextChanged(const QString& text);
  void OpenList(bool open);
  void ToggleFromClick();
  void ChooseRow();
  void EnterInText();
  void SetListIndex(int item);
  // The text of the selected item; empty when none.
  QString ListText() const;
  void ApplyColors();
  void ApplyListHeight();
  // Runs a step the user started; an automation error goes to FillError.
  template <class Step>
  void Guarded(Step step);

  QLineEdit* txtKeyLog_;
  QToolButton* btnDrop_;
  QListView* cmbDrop_;
  SearchComboModel* model_;

  QString default_text_;
  QString combo_sql_;
  QString combo_name_field_;
  QString connection_string_;
  QColor back_color_;
  QColor combo_back_color_;
  QColor fore_color_;
  int list_width_twips_ = kListWidthTwips;
  int list_height_twips_ = kListHeightTwips;
  int appearance_ = 1;
  // Set while the control changes the text itself, so that the change does not filter.
  bool quiet_ = false;
};

}  // namespace halcyra::controls
