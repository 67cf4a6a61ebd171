// One keystroke in the search combo over 20,000 patients: the key reaches the text box,
// the held rows are filtered in memory and the list is repainted. A frame is 16.7 ms.
//   search_combo_bench [--benchmark_... options]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

#include "PatientNames.h"
#include "controls/ucSearchCombo.h"

namespace {

struct Form {
  QTemporaryDir folder;
  QWidget window;
  halcyra::controls::ucSearchCombo* combo = nullptr;

  Form() {
    const std::string path = folder.filePath("patients.db").toStdString();
    patient_names::CreatePatients(path);
    window.resize(420, 260);
    combo = new halcyra::controls::ucSearchCombo(&window);
    combo->setGeometry(10, 10, 320, 21);
    combo->SetConnectionString(QString::fromStdString("Data Source=" + path));
    combo->SetComboSQL(patient_names::kComboSQL);
    combo->SetComboNameField(patient_names::kNameField);
    combo->SetDefaultText("(no patient)");
    combo->FillData();
    window.show();
  }
};

Form& TheForm() {
  static Form form;
  return form;
}

struct Case {
  const char* before;  // the text already typed
  char key;            // the key typed, then taken back with Backspace
};
constexpr std::array<Case, 4> kCases = {{
    {"", 'a'},           // all rows to the ~18,000 holding an "a", and back to all
    {"smi", 't'},        // 500 rows to 500
    {"smith, jo", 'h'},  // 20 rows to 10
    {"zz", 'z'},         // no row to no row
}};

// Two keystrokes per iteration (the key and Backspace), each with a repaint of the
// list: half the time shown is one keystroke.
void BM_Keystroke(benchmark::State& state) {
  Form& form = TheForm();
  const Case& c = kCases[static_cast<std::size_t>(state.range(0))];
  QLineEdit* text = form.combo->txtKeyLog();
  QWidget* list = form.combo->cmbDrop()->viewport();
  form.combo->SetDataText(c.before);
  QApplication::processEvents();
  for (auto _ : state) {
    QTest::keyClick(text, c.key);
    list->repaint();
    QTest::keyClick(text, Qt::Key_Backspace);
    list->repaint();
  }
  state.SetLabel(std::string("\"") + c.before + "\" + '" + c.key + "'");
  // items_per_second: keystrokes per second of CPU time.
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_Keystroke)->DenseRange(0, kCases.size() - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
