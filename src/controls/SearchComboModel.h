#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace halcyra::controls {

// The items of the search combo's list: the default text as item 0 (identifier 0),
// then the fetched rows whose name contains the filter text. Rows are held in memory
// once fetched, each with its folded name (Fold); the typed text is folded the same
// way and matched literally (quotes, "%" and "_" are plain characters). Not
// thread-safe: owned by the control, used on the GUI thread.
class SearchComboModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // The item data role that holds the row identifier.
  static constexpr int kIdentifierRole = Qt::UserRole;

  struct Row {
    qint64 identifier = 0;
    QString name;
  };

  explicit SearchComboModel(QObject* parent = nullptr);

  void SetDefaultText(const QString& text);
  // Replaces the held rows (in the order given) and shows all of them.
  void SetRows(std::vector<Row> rows);
  // Drops the held rows; only the default item remains.
  void ClearRows();
  bool HasRows() const { return has_rows_; }
  // Shows the default item and the rows whose name contains the text (all for an
  // empty text), in the held order.
  void Filter(const QString& text);

  // The text as the filter compares it: without accents or other combining marks, in
  // one Unicode normalisation and case, so "muller" finds "Müller" and a typed "peña"
  // a "Peña" stored decomposed. Letters with a stroke or ligatures that Unicode does not
  // decompose fold to their plain letters ("ø" to "o", "ß" to "ss").
  static QString Fold(const QString& text);

  qint64 Identifier(int item) const;
  QString Name(int item) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QString default_text_;
  std::vector<Row> rows_;
  std::vector<QString> folded_names_;
  // Indexes into rows_ of the items after the default item.
  std::vector<int> shown_;
  bool has_rows_ = false;
};

}  // namespace halcyra::controls
