#pragma once

#include <QComboBox>

namespace halcyra::configtool {

// A drop-down list of (caption, value) pairs, read and set by value. The user picks
// from the list only; nothing can be typed. GUI thread only.
class ucValuedCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit ucValuedCombo(QWidget* parent = nullptr);

  void AddItem(const QString& caption, const QString& value);
  // The value of the selected entry; empty when none is selected.
  QString Value() const;
  // Selects the first entry with this value; with none, the list is left without a
  // selection and false is returned.
  bool SetValue(const QString& value);
  // An entry is selected.
  bool HasValue() const { return currentIndex() >= 0; }
};

}  // namespace halcyra::configtool
