// The search combo on the offscreen platform, over a real table of 20,000 patients.
#include "controls/ucSearchCombo.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

#include "PatientNames.h"
#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "platform/database/Connection.h"

using halcyra::controls::ucSearchCombo;
using halcyra::platform::AutomationError;

namespace {

// First item of the list, and the text shown while DataValue is 0.
constexpr const char* kDefaultText = "(no patient)";

// Identifiers follow ActiveNames order from 1, as CreatePatients inserts them; a name not in that
// list gives 20,000 + 1 = 20,001.
int IdOf(const std::string& name) {
  const auto names = patient_names::ActiveNames();
  return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
}

// The active names that contain the text, letter case ignored.
QStringList Containing(const QString& text) {
  // Kept in ActiveNames order, so callers that compare with the combo sort the result first.
  QStringList found;
  for (const std::string& name : patient_names::ActiveNames()) {
    const QString q = QString::fromStdString(name);
    if (q.contains(text, Qt::CaseInsensitive)) found << q;
  }
  return found;
}

}  // namespace

// Qt Test runs initTestCase once for the shared database, then init before and cleanup after each
// test slot, so every test starts from a fresh, filled combo.
class ucSearchComboTest : public QObject {
  Q_OBJECT

 private:
  TempFolder folder_;
  QString connection_string_;
  // The host owns the combo through Qt parenting; resetting it in cleanup deletes both, and init
  // points combo_ at the next one.
  std::unique_ptr<QWidget> host_;
  ucSearchCombo* combo_ = nullptr;

  // Reads column 0 of the drop list's model, so the default item at row 0 is included.
  QStringList Items() const {
    QStringList items;
    auto* model = combo_->cmbDrop()->model();
    for (int i = 0; i < model->rowCount(); ++i) items << model->index(i, 0).data().toString();
    return items;
  }
  // Each character as its key; one beyond ASCII, which QTest cannot name, as a key
  // that brings that text.
  void Type(const QString& text) {
    // Non-ASCII characters go through sendKeyEvent with Key_unknown and the character as event
    // text, so the text box still receives the letter.
    for (const QChar c : text) {
      if (c.unicode() < 0x80)
        QTest::keyClick(combo_->txtKeyLog(), c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, combo_->txtKeyLog(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    }
  }
  void Key(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key); }
  // Sets the same four properties as the demo but not FillData, so a test can type before any rows
  // are fetched.
  void Configure(ucSearchCombo& combo) {
    combo.SetConnectionString(connection_string_);
    combo.SetComboSQL(patient_names::kComboSQL);
    combo.SetComboNameField(patient_names::kNameField);
    combo.SetDefaultText(kDefaultText);
  }

 private slots:
  void initTestCase() {
    // The file is built once for all tests; a test that inserts a row deletes it again so the
    // counts below hold.
    const std::string path = folder_.File("patients.db");
    patient_names::CreatePatients(path);
    connection_string_ =
        QString::fromStdString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  }

  // A form with the combo at the top, shown and active so that focus moves as typed.
  void init() {
    host_ = std::make_unique<QWidget>();
    host_->resize(400, 300);
    combo_ = new ucSearchCombo(host_.get());
    combo_->move(10, 10);
    Configure(*combo_);
    combo_->FillData();
    host_->show();
    QApplication::setActiveWindow(host_.get());
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
    // Focus on the text box so that Type sends its keys there.
    combo_->txtKeyLog()->setFocus();
  }
  void cleanup() { host_.reset(); }

  void fillDataShowsDefaultThenEveryNameAscending() {
    const QStringList items = Items();
    // 20,001 rows: the default item plus every active patient; the inactive one is left out by the
    // query.
    QCOMPARE(items.size(), patient_names::kActiveCount + 1);
    QCOMPARE(items.first(), QString(kDefaultText));
    QVERIFY(!items.contains(patient_names::kInactiveName));
    // The database's own order: ascending, letter case ignored.
    for (int i = 2; i < items.size(); ++i)
      QVERIFY2(items[i - 1].toLower().toUtf8() <= items[i].toLower().toUtf8(),
               qPrintable(items[i - 1] + " before " + items[i]));
    // With nothing chosen the combo shows the default text and the value "0".
    QCOMPARE(combo_->DataText(), QString(kDefaultText));
    QCOMPARE(combo_->DataValue(), QString("0"));
    QVERIFY(!combo_->IsListOpen());
  }

  void typingFiltersAsItGoes() {
    // Typing opens the list on the matches, with the default item kept first.
    Type("smi");
    QVERIFY(combo_->IsListOpen());
    QStringList expected = Containing("smi");
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(Items(), QStringList{kDefaultText} + expected);
    QCOMPARE(Items().size(), 1 + 500);  // Smith, 50 first names by 10 initials

    // Keys are appended, so the text becomes "smiTH, JOHN"; matching ignores case, leaving the ten
    // initials A to J of Smith, John.
    Type("TH, JOHN");
    expected = Containing("smith, john");
    QCOMPARE(Items().size(), 1 + expected.size());
    QCOMPARE(expected.size(), 10);
    // Back to a shorter text: the rows held are filtered anew, the database not asked.
    for (int i = 0; i < 8; ++i) Key(combo_->txtKeyLog(), Qt::Key_Backspace);
    QCOMPARE(combo_->DataText(), QString("smi"));
    QCOMPARE(Items().size(), 1 + 500);

    // Setting DataText filters and opens the list as typing does.
    Key(combo_->txtKeyLog(), Qt::Key_Escape);
    QVERIFY(!combo_->IsListOpen());
    // "Wright, Walter" matches the ten initials of that one first name.
    combo_->SetDataText("Wright, Walter");
    QVERIFY(combo_->IsListOpen());
    QCOMPARE(Items().size(), 1 + 10);
  }

  // Typing before FillData fetches every row, not only those the first text finds.
  void typingBeforeFillDataHoldsEveryRow() {
    // A form that is never shown and a combo that never had FillData; typing alone must fetch the
    // rows.
    QWidget form;
    auto* combo = new ucSearchCombo(&form);
    Configure(*combo);
    QTest::keyClicks(combo->txtKeyLog(), "smith");
    QCOMPARE(combo->cmbDrop()->model()->rowCount(), 1 + 500);
    combo->txtKeyLog()->selectAll();
    // selectAll makes "lee" replace "smith"; finding all 500 Lee rows shows the first fetch was
    // not limited to what "smith" matched.
    QTest::keyClicks(combo->txtKeyLog(), "lee");
    QCOMPARE(combo->cmbDrop()->model()->rowCount(), 1 + Containing("lee").size());
    QCOMPARE(Containing("lee").size(), 500);
  }

  // Each row pairs a literal match with a decoy: a dropped quote would also find "OBrien, Decoy",
  // a "%" wildcard "1000 Acres, Farm" and a "_" wildcard "UnderXScore, Bob". The last row expects
  // nothing at all.
  void quotesAndWildcardsAreFoundLiterally_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("apostrophe") << "o'br" << QStringList{"O'Brien, Patrick"};
    QTest::newRow("apostrophe at the end") << "Zoe'" << QStringList{"Zoe's Clinic, The"};
    QTest::newRow("percent") << "100%" << QStringList{"100% Cotton, Ltd"};
    QTest::newRow("underscore") << "r_s" << QStringList{"Under_Score, Ann"};
    QTest::newRow("quote that closes SQL") << "' OR '1'='1" << QStringList{};
  }
  void quotesAndWildcardsAreFoundLiterally() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    Type(typed);
    QCOMPARE(Items(), QStringList{kDefaultText} + found);
  }

  // What is typed and what is stored are folded alike: accents, the Unicode form a
  // letter is written in and letter case make no difference.
  void accentsNormalisationAndCaseAreIgnored_data() {
    // Stored composed, with the umlaut letter as one code point.
    const QString muller = QString::fromUtf8("M\u00FCller, Hans");
    const QString pena = QString::fromUtf8(patient_names::kDecomposedPena);
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("without the accent") << "muller" << QStringList{muller};
    QTest::newRow("with it, upper case") << QString::fromUtf8("M\u00DCLLER") << QStringList{muller};
    // A plain u followed by a combining diaeresis must match the composed letter.
    QTest::newRow("typed decomposed") << QString::fromUtf8("mu\u0308ll") << QStringList{muller};
    QTest::newRow("typed composed, stored decomposed")
        << QString::fromUtf8("pe\u00F1a") << QStringList{pena};
    QTest::newRow("plain letters") << "pena, jose" << QStringList{pena};
    // The letter with a stroke and the sharp s have no decomposed form, so they are expected to
    // fold to o and to ss.
    QTest::newRow("a letter with a stroke") << "sorensen" << QStringList{"S\u00F8rensen, Lars"};
    QTest::newRow("sharp s") << "strauss" << QStringList{QString::fromUtf8("Strau\u00DF, Eva")};
    QTest::newRow("an accent that no name has")
        << QString::fromUtf8("m\u00FCllex") << QStringList{};
  }
  void accentsNormalisationAndCaseAreIgnored() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    Type(typed);
    QCOMPARE(Items(), QStringList{kDefaultText} + found);
  }

  void keysMoveTheSelectionAndEnterChooses() {
    QString value_at_change;
    int changes = 0;
    // Change is counted, and DataValue read inside the handler, to show the value is already set
    // when the signal fires.
    connect(combo_, &ucSearchCombo::Change, this, [&] {
      ++changes;
      value_at_change = combo_->DataValue();
    });
    Type("smith, john");
    QCOMPARE(Items().size(), 11);
    QCOMPARE(combo_->ListIndex(), -1);

    // From the text box, Down moves focus into the list without selecting anything.
    Key(combo_->txtKeyLog(), Qt::Key_Down);
    QVERIFY(combo_->cmbDrop()->hasFocus());
    // The first Down selects the default item, as in a list with nothing selected.
    Key(combo_->cmbDrop(), Qt::Key_Down);
    QCOMPARE(combo_->ListIndex(), 0);
    Key(combo_->cmbDrop(), Qt::Key_Down);
    QCOMPARE(combo_->ListIndex(), 1);
    Key(combo_->cmbDrop(), Qt::Key_Down);
    Key(combo_->cmbDrop(), Qt::Key_Down);
    Key(combo_->cmbDrop(), Qt::Key_Up);
    // Down goes 0, 1, 2, 3 and Up returns to 2; with the list sorted, row 1 is "Smith, John A."
    // and row 2 "Smith, John B.".
    QCOMPARE(combo_->ListIndex(), 2);
    const QString chosen = Items()[2];
    QCOMPARE(chosen, QString("Smith, John B."));

    // Return chooses the selected row: one Change, the list closed, focus and a full selection
    // back in the text box.
    Key(combo_->cmbDrop(), Qt::Key_Return);
    QCOMPARE(changes, 1);
    QCOMPARE(value_at_change, QString::number(IdOf("Smith, John B.")));
    QCOMPARE(combo_->DataValue(), QString::number(IdOf("Smith, John B.")));
    QCOMPARE(combo_->DataText(), chosen);
    QVERIFY(!combo_->IsListOpen());
    QVERIFY(combo_->txtKeyLog()->hasFocus());
    QCOMPARE(combo_->txtKeyLog()->selectedText(), chosen);
    // The whole list is back, with the chosen row selected.
    QCOMPARE(Items().size(), patient_names::kActiveCount + 1);
    QCOMPARE(Items()[combo_->ListIndex()], chosen);

    // Up on the first item returns to the text box; Escape closes the list.
    Key(combo_->txtKeyLog(), Qt::Key_Down);
    QVERIFY(combo_->IsListOpen());
    // Row 0 is made current directly, so the following Up is the one pressed on the first item.
    combo_->cmbDrop()->setCurrentIndex(combo_->cmbDrop()->model()->index(0, 0));
    Key(combo_->cmbDrop(), Qt::Key_Up);
    QVERIFY(combo_->txtKeyLog()->hasFocus());
    Key(combo_->txtKeyLog(), Qt::Key_Escape);
    QVERIFY(!combo_->IsListOpen());
  }

  void clickingChoosesAndToggles() {
    // The button and the text box toggle the list.
    QTest::mouseClick(combo_->btnDrop(), Qt::LeftButton);
    QVERIFY(combo_->IsListOpen());
    // A click on the text box while the list is open closes it and selects all the text, so the
    // next typing replaces it.
    QTest::mouseClick(combo_->txtKeyLog(), Qt::LeftButton);
    QVERIFY(!combo_->IsListOpen());
    QCOMPARE(combo_->txtKeyLog()->selectedText(), QString(kDefaultText));

    // Replaces the selected default text; "under" puts "Under_Score, Ann" at row 1 ahead of
    // "UnderXScore, Bob", as "_" sorts before "x".
    Type("under");
    QSignalSpy changes(combo_, &ucSearchCombo::Change);
    QListView* list = combo_->cmbDrop();
    const QRect item = list->visualRect(list->model()->index(1, 0));
    // A click on the row's centre inside the viewport chooses it as Return does.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(combo_->DataText(), QString("Under_Score, Ann"));
    QCOMPARE(combo_->DataValue(), QString::number(IdOf("Under_Score, Ann")));
    QVERIFY(!combo_->IsListOpen());
  }

  void enterOnANameChoosesItAndOnOtherTextRaisesNotInList() {
    QStringList not_in_list;
    connect(combo_, &ucSearchCombo::NotInList, this,
            [&](QVariant& NewData) { not_in_list << NewData.toString(); });

    // A name typed in full (any case) is that row.
    Type("o'brien, patrick");
    Key(combo_->txtKeyLog(), Qt::Key_Return);
    QVERIFY(not_in_list.isEmpty());
    QCOMPARE(combo_->DataValue(), QString::number(IdOf("O'Brien, Patrick")));
    QCOMPARE(combo_->DataText(), QString("O'Brien, Patrick"));

    // Enter on the default text chooses "no row".
    combo_->SetDataValue("0");
    Key(combo_->txtKeyLog(), Qt::Key_Return);
    QCOMPARE(combo_->DataValue(), QString("0"));
    QVERIFY(not_in_list.isEmpty());

    // An unknown name: NotInList; the host adds the row, which appears after FillData.
    combo_->txtKeyLog()->selectAll();
    Type("Newcomer, Nora");
    Key(combo_->txtKeyLog(), Qt::Key_Return);
    QCOMPARE(not_in_list, QStringList{"Newcomer, Nora"});
    QVERIFY(!combo_->IsListOpen());
    QCOMPARE(combo_->DataValue(), QString("0"));

    // A second connection adds the row without the combo's knowledge, as a host would.
    halcyra::platform::database::Connection connection(connection_string_.toStdString());
    connection.Execute("INSERT INTO Patients (PatientID, LastName, Active) VALUES (?, ?, 1)",
                       {30000, "Newcomer, Nora"});
    combo_->SetDataText("Newcomer");
    QCOMPARE(Items(), QStringList{kDefaultText});  // rows are fetched once
    // FillData fetches again, so the next filter sees the new row.
    combo_->FillData();
    combo_->SetDataText("Newcomer");
    QCOMPARE(Items(), (QStringList{kDefaultText, "Newcomer, Nora"}));
    // Deleted so the shared database keeps its 20,000 active rows for later tests.
    connection.Execute("DELETE FROM Patients WHERE PatientID = 30000");
  }

  void dataValueShowsTheRowOrTheDefault() {
    const QString id = QString::number(IdOf("Taylor, Grace E."));
    combo_->SetDataValue(id);
    QCOMPARE(combo_->DataValue(), id);
    QCOMPARE(combo_->DataText(), QString("Taylor, Grace E."));
    QVERIFY(!combo_->IsListOpen());

    // An identifier with no row falls back to the default text and the value "0".
    combo_->SetDataValue("424242");
    QCOMPARE(combo_->DataText(), QString(kDefaultText));
    QCOMPARE(combo_->DataValue(), QString("0"));

    // The lambda returns the raised error, or one numbered 0 when nothing is raised, so a missing
    // error makes the comparison with 13 fail.
    const AutomationError error = [&] {
      try {
        combo_->SetDataValue("Taylor");
      } catch (const AutomationError& raised) {
        return raised;
      }
      return AutomationError(0, "", "");
    }();
    QCOMPARE(error.number(), 13);

    // Before the host gives the connection, DataValue is stored and nothing else.
    ucSearchCombo unconnected;
    unconnected.SetDataValue(id);
    QCOMPARE(unconnected.DataValue(), QString("0"));
    QCOMPARE(unconnected.DataText(), QString());
  }

  void databaseErrorsReachTheHostOrFillError() {
    ucSearchCombo combo;
    Configure(combo);
    // The query fails on a missing table; FillData, called by the host, is expected to raise an
    // AutomationError whose description names the table.
    combo.SetComboSQL("SELECT PatientID, LastName FROM NoSuchTable WHERE 1 = 1");
    bool raised = false;
    try {
      combo.FillData();
    } catch (const AutomationError& error) {
      raised = true;
      QVERIFY2(QString::fromStdString(error.description()).contains("NoSuchTable"), error.what());
    }
    QVERIFY(raised);
    // Only the default row remains after the failed fetch.
    QCOMPARE(combo.cmbDrop()->model()->rowCount(), 1);

    // Typed by the user: no host call to raise into, so the control reports it.
    QSignalSpy errors(&combo, &ucSearchCombo::FillError);
    // With no rows held, typing fetches again and fails once more, reported as one FillError
    // instead of an exception.
    QTest::keyClicks(combo.txtKeyLog(), "a");
    QCOMPARE(errors.count(), 1);
    QCOMPARE(combo.cmbDrop()->model()->rowCount(), 1);
  }

  void sizesFollowTheWidthAndTheList() {
    using halcyra::controls::ucSearchCombo;
    ucSearchCombo fresh;
    // Twips convert at 15 per pixel: 4815 / 15 = 321 and 1680 / 15 = 112.
    QCOMPARE(fresh.size(), QSize(321, 112));  // 4815 x 1680 twips
    QVERIFY(fresh.cmbDrop()->isHidden());
    QCOMPARE(fresh.btnDrop()->arrowType(), Qt::DownArrow);
    QCOMPARE(fresh.btnDrop()->font().family(), QString("Verdana"));
    QVERIFY(fresh.btnDrop()->font().bold());
    QCOMPARE(fresh.btnDrop()->font().pointSizeF(), 8.25);

    combo_->resize(450, 21);
    // DropWidth reports the width in twips, 450 × 15 = 6750; the list starts at y 20, one pixel
    // above the text box's bottom edge, and the button sits 19 pixels from the right.
    QCOMPARE(combo_->DropWidth(), QString("6750"));
    QCOMPARE(combo_->txtKeyLog()->geometry(), QRect(0, 0, 450, 21));
    QCOMPARE(combo_->cmbDrop()->geometry(), QRect(0, 20, 450, 80));
    QCOMPARE(combo_->btnDrop()->geometry(), QRect(450 - 19, 2, 17, 17));

    QTest::mouseClick(combo_->btnDrop(), Qt::LeftButton);
    // Opening the list grows the control by the list's 80 pixels; SetDropHeight("2400") makes it
    // 2400 / 15 = 160.
    QCOMPARE(combo_->height(), 21 + 80);
    combo_->SetDropHeight("2400");
    QCOMPARE(combo_->DropHeight(), QString("2400"));
    QCOMPARE(combo_->height(), 21 + 160);
    QTest::mouseClick(combo_->btnDrop(), Qt::LeftButton);
    QCOMPARE(combo_->height(), 21);

    // DropWidth alone narrows the list and the text box, and moves the button.
    combo_->SetDropWidth("3000");
    // 3000 twips are 200 pixels, so the button moves to 200 − 19 = 181.
    QCOMPARE(combo_->txtKeyLog()->width(), 200);
    QCOMPARE(combo_->btnDrop()->x(), 181);
  }

  void savedPropertiesLeaveOutDefaults() {
    // With every property at its default, only Visible is written.
    QCOMPARE(combo_->WriteProperties(), (QVariantMap{{"Visible", true}}));
    QSignalSpy changed(combo_, &ucSearchCombo::PropertyChanged);
    combo_->SetBackColor(Qt::yellow);
    combo_->SetComboBackColor(Qt::cyan);
    combo_->SetForeColor(Qt::darkBlue);
    combo_->SetEnabled(false);
    // Each of the four setters emits PropertyChanged once.
    QCOMPARE(changed.count(), 4);
    QVERIFY(!combo_->Enabled());
    QVERIFY(!combo_->txtKeyLog()->isEnabled());
    // ComboBackColor colours the text box's base and ForeColor the list's text.
    QCOMPARE(combo_->txtKeyLog()->palette().color(QPalette::Base), QColor(Qt::cyan));
    QCOMPARE(combo_->cmbDrop()->palette().color(QPalette::Text), QColor(Qt::darkBlue));

    QVariantMap bag = combo_->WriteProperties();
    QCOMPARE(bag.value("BackColor").value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(bag.value("Enabled").toBool(), false);
    QVERIFY(!bag.contains("Appearance"));
    // Appearance 0 is added by hand; the restored text box is expected to have no frame.
    bag["Appearance"] = 0;

    ucSearchCombo restored;
    restored.ReadProperties(bag);
    QCOMPARE(restored.BackColor(), QColor(Qt::yellow));
    QCOMPARE(restored.ComboBackColor(), QColor(Qt::cyan));
    QCOMPARE(restored.ForeColor(), QColor(Qt::darkBlue));
    QVERIFY(!restored.Enabled());
    QVERIFY(!restored.txtKeyLog()->hasFrame());
    // The restored control is expected to write the same bag as the original.
    QCOMPARE(restored.WriteProperties(), combo_->WriteProperties());
  }
};

// QTEST_MAIN creates the QApplication and runs the slots; the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ucSearchComboTest)
#include "ucSearchComboTest.moc"
