#include "controls/SearchComboModel.h"

#include <numeric>

namespace halcyra::controls {

SearchComboModel::SearchComboModel(QObject* parent) : QAbstractListModel(parent) {}

void SearchComboModel::SetDefaultText(const QString& text) {
  default_text_ = text;
  const QModelIndex first = index(0);
  emit dataChanged(first, first);
}

void SearchComboModel::SetRows(std::vector<Row> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  folded_names_.clear();
  folded_names_.reserve(rows_.size());
  for (const Row& row : rows_) folded_names_.push_back(row.name.toCaseFolded());
  shown_.resize(rows_.size());
  std::iota(shown_.begin(), shown_.end(), 0);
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
  const QString folded = text.toCaseFolded();
  for (int i = 0; i < static_cast<int>(folded_names_.size()); ++i)
    if (folded.isEmpty() || folded_names_[i].contains(folded, Qt::CaseSensitive))
      shown_.push_back(i);
  endResetModel();
}

qint64 SearchComboModel::Identifier(int item) const {
  if (item <= 0 || item > static_cast<int>(shown_.size())) return 0;
  return rows_[shown_[item - 1]].identifier;
}

QString SearchComboModel::Name(int item) const {
  if (item == 0) return default_text_;
  if (item < 0 || item > static_cast<int>(shown_.size())) return {};
  return rows_[shown_[item - 1]].name;
}

int SearchComboModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size()) + 1;
}

QVariant SearchComboModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return Name(index.row());
  if (role == kIdentifierRole) return Identifier(index.row());
  return {};
}

}  // namespace halcyra::controls
