// A small form with the search combo over 20,000 patients, to look at and try by hand:
//   search_combo_demo [--type TEXT]
// --type puts TEXT into the combo as if typed, so the filtered list is open at start.
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include "PatientNames.h"
#include "controls/ucSearchCombo.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const std::string path = folder.filePath("patients.db").toStdString();
  patient_names::CreatePatients(path);

  QWidget form;
  form.setWindowTitle("Search combo");
  form.resize(420, 260);
  auto* caption = new QLabel("Patient:", &form);
  caption->move(12, 14);
  auto* combo = new halcyra::controls::ucSearchCombo(&form);
  combo->move(80, 12);
  combo->resize(320, 21);
  combo->SetConnectionString(QString::fromStdString("Data Source=" + path));
  combo->SetComboSQL(patient_names::kComboSQL);
  combo->SetComboNameField(patient_names::kNameField);
  combo->SetDefaultText("(no patient)");
  combo->FillData();

  auto* chosen = new QLabel("DataValue: 0", &form);
  chosen->setGeometry(12, 220, 396, 24);
  QObject::connect(combo, &halcyra::controls::ucSearchCombo::Change, &form, [=] {
    chosen->setText("DataValue: " + combo->DataValue() + "   " + combo->DataText());
  });
  QObject::connect(
      combo, &halcyra::controls::ucSearchCombo::NotInList, &form,
      [=](QVariant& NewData) { chosen->setText("Not in the list: " + NewData.toString()); });

  form.show();
  const QStringList arguments = QApplication::arguments();
  const auto typed = arguments.indexOf("--type");
  if (typed > 0 && typed + 1 < arguments.size()) {
    combo->txtKeyLog()->setFocus();
    combo->SetDataText(arguments[typed + 1]);
  }
  return QApplication::exec();
}
