#include "configtool/ucValuedCombo.h"

namespace halcyra::configtool {

ucValuedCombo::ucValuedCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
}

void ucValuedCombo::AddItem(const QString& caption, const QString& value) {
  addItem(caption, value);
}

QString ucValuedCombo::Value() const {
  return HasValue() ? currentData().toString() : QString();
}

bool ucValuedCombo::SetValue(const QString& value) {
  // Compared as text: findData would also match an entry whose value only converts
  // to the same thing.
  for (int index = 0; index < count(); ++index) {
    if (itemData(index).toString() == value) {
      setCurrentIndex(index);
      return true;
    }
  }
  setCurrentIndex(-1);
  return false;
}

}  // namespace halcyra::configtool
