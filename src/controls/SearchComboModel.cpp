/*
 * The list model behind the search combo. Rows are stored with a parallel vector of folded names,
 * and shown_ maps each visible item after the default item to a row index. SetRows and Filter
 * rebuild shown_ inside a model reset. Identifier, Name and data convert a view row to a stored
 * row by subtracting one.
 */
#include "controls/SearchComboModel.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace halcyra::controls {

namespace {

// Letters a reader takes for a plain letter with a mark, which no Unicode
// decomposition separates; after case folding, so lower case only.
struct PlainLetters {
  char16_t letter;
  const char* plain;
};
constexpr PlainLetters kPlainLetters[] = {
    {u'\u00F8', "o"},  {u'\u0142', "l"},  {u'\u0111', "d"},  {u'\u00F0', "d"},
    {u'\u0127', "h"},  {u'\u0167', "t"},  {u'\u0131', "i"},  {u'\u00DF', "ss"},
    {u'\u00E6', "ae"}, {u'\u0153', "oe"}, {u'\u00FE', "th"},
};

bool IsMark(QChar c) {
  const QChar::Category category = c.category();
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

}  // namespace

SearchComboModel::SearchComboModel(QObject* parent) : QAbstractListModel(parent) {}

QString SearchComboModel::Fold(const QString& text) {
  // NFKD splits accented letters into a base letter and marks, and also expands compatibility
  // forms. Case folding runs before the table lookup, which is why the table lists only lower
  // case.
  const QString decomposed = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    // ASCII needs nothing more after the steps above and skips the mark test and table search.
    if (c.unicode() < 0x80) {
      folded += c;
      continue;
    }
    if (IsMark(c)) continue;
    const auto plain = std::find_if(std::begin(kPlainLetters), std::end(kPlainLetters),
                                    [c](const PlainLetters& p) { return p.letter == c.unicode(); });
    if (plain == std::end(kPlainLetters))
      folded += c;
    else
      folded += QLatin1String(plain->plain);
  }
  return folded;
}

void SearchComboModel::SetDefaultText(const QString& text) {
  default_text_ = text;
  const QModelIndex first = index(0);
  // Only item 0 shows the default text, so only item 0 is reported as changed.
  emit dataChanged(first, first);
}

void SearchComboModel::SetRows(std::vector<Row> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  folded_names_.clear();
  folded_names_.reserve(rows_.size());
  for (const Row& row : rows_) folded_names_.push_back(Fold(row.name));
  // folded_names_[i] always belongs to rows_[i], and shown_ becomes 0, 1, ..., n-1, so every row
  // is shown.
  shown_.resize(rows_.size());
  std::iota(shown_.begin(), shown_.end(), 0);
  // Stays true even for an empty fetch, so HasRows tells whether rows were fetched, not whether
  // any exist.
  has_rows_ = true;
  endResetModel();
}

void SearchComboModel::ClearRows() {
  beginResetModel();
  rows_.clear();
  folded_names_.clear();
  shown_.clear();
  has_rows_ = false;
  endResetModel();
}

void SearchComboModel::Filter(const QString& text) {
  beginResetModel();
  shown_.clear();
  const QString folded = Fold(text);
  for (int i = 0; i < static_cast<int>(folded_names_.size()); ++i)
    if (folded.isEmpty() || folded_names_[i].contains(folded, Qt::CaseSensitive))
      shown_.push_back(i);
  endResetModel();
}

qint64 SearchComboModel::Identifier(int item) const {
  // Item 0 and out-of-range items give 0; item 3 reads rows_[shown_[2]].
  if (item <= 0 || item > static_cast<int>(shown_.size())) return 0;
  return rows_[shown_[item - 1]].identifier;
}

QString SearchComboModel::Name(int item) const {
  if (item == 0) return default_text_;
  if (item < 0 || item > static_cast<int>(shown_.size())) return {};
  return rows_[shown_[item - 1]].name;
}

int SearchComboModel::rowCount(const QModelIndex& parent) const {
  // One more than shown_ for the default item. A valid parent gives 0 because list models have no
  // children.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size()) + 1;
}

QVariant SearchComboModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return Name(index.row());
  if (role == kIdentifierRole) return Identifier(index.row());
  return {};
}

}  // namespace halcyra::controls
