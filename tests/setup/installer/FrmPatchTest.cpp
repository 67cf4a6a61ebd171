// The installer's window on the offscreen platform: its layout, the progress it
// shows during a run, and what it does after each kind of ending.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "FrmPatch.h"
#include "setup/installer/InstallationSequence.h"

using halcyra::setup::installer::InstallationOutcome;
using setup::FrmPatch;

namespace {

struct Message {
  QMessageBox::Icon icon;
  QString title;
  QString text;
};

// The form's message boxes go to `messages` instead of the screen.
void KeepMessages(FrmPatch& form, std::vector<Message>& messages) {
  form.SetMessagePresenter(
      [&messages](QMessageBox::Icon icon, const QString& title, const QString& text) {
        messages.push_back({icon, title, text});
      });
}

}  // namespace

class FrmPatchTest : public QObject {
  Q_OBJECT

 private slots:
  void hasItsTitleSizeAndControls() {
    FrmPatch form([](FrmPatch&) { return InstallationOutcome::kInstalled; });
    QCOMPARE(form.windowTitle(), QString("Medora Prof. v1.0 Service Pack to  v1.0.70"));
    QCOMPARE(form.objectName(), QString("frmPatch"));
    QCOMPARE(form.size(), QSize(326, 113));  // 5010 x 1815 twips less the frame
    QVERIFY(form.minimumSize() == form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));  // not in the task bar
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(236, 236, 236));

    QCOMPARE(form.pbPatch()->geometry(), QRect(43, 32, 249, 25));
    QCOMPARE(form.pbPatch()->value(), 0);
    QCOMPARE(form.pbPatch()->maximum(), 100);
    QCOMPARE(form.lblPercent()->geometry(), QRect(123, 64, 73, 17));
    QCOMPARE(form.lblPercent()->text(), QString("0%"));
    QVERIFY(form.lblPercent()->alignment().testFlag(Qt::AlignHCenter));
    QCOMPARE(form.lblStatus()->geometry(), QRect(8, 88, 321, 25));
    QCOMPARE(form.lblStatus()->text(), QString());
    QCOMPARE(form.tmrPatch()->interval(), 2000);
    QVERIFY(!form.tmrPatch()->isActive());
  }

  void showingTheWindowStartsTheTimerAndTheRunHappensOnce() {
    int runs = 0;
    std::vector<std::pair<QString, int>> seen;
    FrmPatch form([&](FrmPatch& view) {
      ++runs;
      view.ShowStatus("Copying New Files...");
      view.ShowProgress(40);
      view.Repaint();
      seen.emplace_back(view.lblStatus()->text(), view.pbPatch()->value());
      seen.emplace_back(view.lblPercent()->text(), 0);
      view.ShowProgress(100);
      view.ShowStatus("Done!");
      view.ShowSuccess(halcyra::setup::installer::InstallerTitle() + " Installed Successfully!");
      return InstallationOutcome::kInstalled;
    });
    std::vector<Message> messages;
    KeepMessages(form, messages);
    QSignalSpy finished(&form, &FrmPatch::Finished);
    form.show();
    QVERIFY(form.tmrPatch()->isActive());
    form.TmrPatchTimer();
    form.TmrPatchTimer();  // a second tick does nothing
    QCOMPARE(runs, 1);
    QVERIFY(!form.tmrPatch()->isActive());
    QCOMPARE(seen.at(0).first, QString("Copying New Files..."));
    QCOMPARE(seen.at(0).second, 40);
    QCOMPARE(seen.at(1).first, QString("40%"));
    QCOMPARE(form.lblPercent()->text(), QString("100%"));
    QCOMPARE(form.lblStatus()->text(), QString("Done!"));
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].icon, QMessageBox::Information);
    QCOMPARE(messages[0].title, QString("Halcyra - Medora Professional"));
    QCOMPARE(messages[0].text,
             QString("Medora Prof. v1.0 Service Pack to  v1.0.70 Installed Successfully!"));
    QCOMPARE(finished.count(), 1);  // the program ends

    // The picture of a run under way, for whoever asks for it.
    if (const char* shot = std::getenv("HALCYRA_SETUP_SHOT")) {
      form.ShowProgress(40);
      form.ShowStatus("Copying New Files...");
      QVERIFY(form.grab().save(shot));
    }
  }

  void aFailureBeforeTheNewComponentsAreInPlaceKeepsTheWindowOpen() {
    qputenv("HALCYRA_INSTALL_ROOT", "/nonexistent/halcyra-root");
    FrmPatch form([](FrmPatch& view) {
      return halcyra::setup::installer::InstallationSequence("/nonexistent/pack", view).Run();
    });
    std::vector<Message> messages;
    KeepMessages(form, messages);
    QSignalSpy finished(&form, &FrmPatch::Finished);
    form.show();
    form.TmrPatchTimer();
    qunsetenv("HALCYRA_INSTALL_ROOT");
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].title, QString("Halcyra - Medora Professional"));
    QVERIFY2(messages[0].text.startsWith("Error Installing Upgrade. Please contact \r\n"
                                         "Halcyra Support Service with the following "
                                         "information:\r\nPath not found"),
             qPrintable(messages[0].text));
    QVERIFY(messages[0].text.contains("/nonexistent/halcyra-root/"));
    QCOMPARE(finished.count(), 0);
    QVERIFY(form.isVisible());
    QCOMPARE(form.pbPatch()->value(), 0);
    QCOMPARE(form.lblPercent()->text(), QString("0%"));
  }
};

QTEST_MAIN(FrmPatchTest)
#include "FrmPatchTest.moc"
