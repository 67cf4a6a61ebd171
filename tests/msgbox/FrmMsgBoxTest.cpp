// The status window's own behaviour, on the offscreen platform.
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include "gui/Twips.h"
#include "msgbox/server/FrmMsgBox.h"

using halcyra::gui::ClientSize;
using halcyra::gui::OuterHeightTwips;
using halcyra::gui::OuterWidthTwips;
using halcyra::gui::Px;
using halcyra::msgbox::server::FrmMsgBox;

class FrmMsgBoxTest : public QObject {
  Q_OBJECT

 private:
  static int Qualifier(FrmMsgBox& form, int line) {
    return form.lvMsgBox()->topLevelItem(line - 1)->data(0, FrmMsgBox::kQualifierRole).toInt();
  }
  static QString LineText(FrmMsgBox& form, int line) {
    return form.lvMsgBox()->topLevelItem(line - 1)->text(0);
  }

 private slots:
  void startsHiddenWithItsControls() {
    FrmMsgBox form;
    QVERIFY(!form.isVisible());
    QCOMPARE(form.windowTitle(), QString("Tanwick Status"));
    QCOMPARE(form.btnClose()->text(), QString("&Cancel"));
    QVERIFY(form.btnClose()->isDefault());
    QCOMPARE(form.btnDetails()->text(), QString("&View Detail..."));
    QVERIFY(!form.btnDetails()->isEnabled());
    QCOMPARE(form.pbStatus()->minimum(), 0);
    QCOMPARE(form.pbStatus()->maximum(), 100);
    QVERIFY(form.lvMsgBox()->isHeaderHidden());
    QCOMPARE(form.palette().color(QPalette::Window), QColor(236, 236, 236));
    QCOMPARE(form.lvMsgBox()->palette().color(QPalette::Base), QColor(236, 236, 236));
    QCOMPARE(form.btnClose()->palette().color(QPalette::Button), QColor(199, 209, 222));
    QCOMPARE(form.btnDetails()->palette().color(QPalette::Button), QColor(199, 209, 222));
    Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(OuterWidthTwips(form.width()), 3495);
    QCOMPARE(OuterHeightTwips(form.height()), 4695);
  }

  void addMsgNumbersAndRewritesLines() {
    FrmMsgBox form;
    QCOMPARE(form.AddMsg("first", 0, 0), 1);
    QVERIFY(form.isVisible());
    QCOMPARE(form.AddMsg("second", 2, 0), 2);
    QCOMPARE(form.AddMsg("third", 2, 0), 3);
    // Rewrite line 2 in place.
    QCOMPARE(form.AddMsg("second, done", 1, 2), 2);
    QCOMPARE(form.lvMsgBox()->topLevelItemCount(), 3);
    QCOMPARE(LineText(form, 2), QString("second, done"));
    QCOMPARE(Qualifier(form, 2), 1);
    // A line number that does not exist adds a line.
    QCOMPARE(form.AddMsg("fourth", 3, 9), 4);
    QCOMPARE(form.AddMsg("fifth", 4, -1), 5);
    QCOMPARE(LineText(form, 5), QString("fifth"));

    // Lines without a state are bold and have no icon; the others the reverse.
    auto* plain = form.lvMsgBox()->topLevelItem(0);
    QVERIFY(plain->font(0).bold());
    QVERIFY(plain->icon(0).isNull());
    auto* with_icon = form.lvMsgBox()->topLevelItem(2);
    QVERIFY(!with_icon->font(0).bold());
    QVERIFY(!with_icon->icon(0).isNull());
  }

  void longLineIsCutButItsTooltipHoldsAllOfIt() {
    FrmMsgBox form;
    const QString text =
        "Inconsistent batch: 'B''0002', claim 7 (CN-7): no member number of the patient with "
        "the payer (MemberNoXPayers)";
    form.AddMsg("short", 2, 0);
    form.AddMsg(text, 4, 0);
    QTreeWidget* list = form.lvMsgBox();
    // Too long for the list's one column: the line shows cut short...
    QVERIFY(list->fontMetrics().horizontalAdvance(text) > list->columnWidth(0));
    QCOMPARE(list->textElideMode(), Qt::ElideRight);
    // ...and hovering shows the whole text, also after the line is rewritten.
    QCOMPARE(list->topLevelItem(1)->toolTip(0), text);
    form.AddMsg(text + " (2)", 4, 2);
    QCOMPARE(list->topLevelItem(1)->toolTip(0), text + " (2)");
    QCOMPARE(list->topLevelItem(0)->toolTip(0), QString("short"));
    // Also while another window is the active one.
    QVERIFY(form.testAttribute(Qt::WA_AlwaysShowToolTips));
  }

  void automaticProgressFollowsTheLineState_data() {
    QTest::addColumn<int>("qualifier");
    QTest::addColumn<int>("progress");
    QTest::newRow("icqNone") << 0 << 0;
    QTest::newRow("icqOK") << 1 << 100;
    QTest::newRow("icqRun") << 2 << 5;
    QTest::newRow("icqWarn") << 3 << 5;
    QTest::newRow("icqStop") << 4 << 5;
    QTest::newRow("icqTime") << 5 << 0;
    QTest::newRow("above 5 leaves it") << 6 << 42;
  }
  void automaticProgressFollowsTheLineState() {
    QFETCH(int, qualifier);
    QFETCH(int, progress);
    FrmMsgBox form;
    QVERIFY(form.ChangeProgressBar(42));
    form.AddMsg("line", qualifier, 0);
    QCOMPARE(form.pbStatus()->value(), progress);
  }

  void manualProgressMovesOnlyByRequest() {
    FrmMsgBox form;
    form.manual_progress_bar = true;
    form.AddMsg("working", 1, 0);
    QCOMPARE(form.pbStatus()->value(), 0);
    QVERIFY(form.ChangeProgressBar(37.9));
    QCOMPARE(form.pbStatus()->value(), 37);
    form.AddMsg("waiting", 5, 0);
    QCOMPARE(form.pbStatus()->value(), 37);
    // ChangeLastTo moves the bar whatever the switch says.
    form.ChangeLastTo(1);
    QCOMPARE(form.pbStatus()->value(), 100);
    QCOMPARE(Qualifier(form, 2), 1);
    // Out of range is refused and changes nothing.
    QVERIFY(!form.ChangeProgressBar(100.5));
    QVERIFY(!form.ChangeProgressBar(-1));
    QCOMPARE(form.pbStatus()->value(), 100);
  }

  void changeLastToOnAnEmptyListDoesNothing() {
    FrmMsgBox form;
    QVERIFY(form.ChangeProgressBar(20));
    form.ChangeLastTo(1);
    QCOMPARE(form.pbStatus()->value(), 20);
    QCOMPARE(form.lvMsgBox()->topLevelItemCount(), 0);
  }

  void closeIsRefusedUntilEnableClose() {
    FrmMsgBox form;
    QSignalSpy cancels(&form, &FrmMsgBox::CancelAction);
    QSignalSpy closed(&form, &FrmMsgBox::Closed);
    form.AddMsg("busy", 2, 0);

    QTest::mouseClick(form.btnClose(), Qt::LeftButton);
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(cancels.at(0).at(0).toInt(), 1);
    QVERIFY(form.isVisible());
    QCOMPARE(closed.count(), 0);

    // CloseWindow takes the same path.
    QVERIFY(!form.CloseWindow());
    QCOMPARE(cancels.count(), 2);
    QVERIFY(form.isVisible());

    form.DisableClose();
    QVERIFY(!form.btnClose()->isEnabled());
    QCOMPARE(form.btnClose()->text(), QString("&Cancel"));

    form.EnableClose();
    QCOMPARE(form.btnClose()->text(), QString("&Close"));
    QVERIFY(form.btnClose()->isEnabled());
    QTest::mouseClick(form.btnClose(), Qt::LeftButton);
    QCOMPARE(cancels.count(), 3);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!form.isVisible());
  }

  void escapeDoesNotClose() {
    FrmMsgBox form;
    QSignalSpy cancels(&form, &FrmMsgBox::CancelAction);
    form.AddMsg("busy", 2, 0);
    form.EnableClose();
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QCOMPARE(cancels.count(), 0);
  }

  void clearEmptiesTheListButKeepsTheDetails() {
    FrmMsgBox form;
    form.AddMsg("one", 1, 0);
    form.AddDetail("kept", 4, false);
    form.Clear(false);
    QCOMPARE(form.lvMsgBox()->topLevelItemCount(), 0);
    QCOMPARE(form.pbStatus()->value(), 0);
    QVERIFY(form.isVisible());
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.btnClose()->isEnabled());
    QCOMPARE(form.DetailsText(), QString("  kept\r\n"));
    QCOMPARE(form.AddMsg("again", 0, 0), 1);
    form.Clear(true);
    QVERIFY(!form.btnClose()->isEnabled());
  }

  void detailsWithAndWithoutTittle() {
    FrmMsgBox form;
    form.AddMsg("run", 2, 0);
    form.AddDetail("Batch 12", 4, true);
    QVERIFY(form.btnDetails()->isEnabled());
    form.AddDetail("Claim 7 refused", 4, false);
    QCOMPARE(form.DetailsText(), QString("Batch 12\r\n  Claim 7 refused\r\n"));

    // As a text window: read-only, the whole text, closing only hides it.
    QTest::mouseClick(form.btnDetails(), Qt::LeftButton);
    auto* text = form.frmText();
    QVERIFY(text);
    QVERIFY(text->isVisible());
    QCOMPARE(text->windowTitle(), QString("Message"));
    QVERIFY(text->txtText()->isReadOnly());
    QCOMPARE(text->txtText()->toPlainText(), QString("Batch 12\n  Claim 7 refused\n"));
    text->close();
    QVERIFY(!text->isVisible());
    QCOMPARE(form.frmText(), text);
  }

  void detailsAsMessageBox() {
    FrmMsgBox form;
    form.SetFormTitle("Synchronization");
    form.details_as_msg_box = true;
    form.AddMsg("run", 2, 0);
    form.AddDetail("Server refused", 4, true);
    QTest::mouseClick(form.btnDetails(), Qt::LeftButton);
    auto boxes = form.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0]->isVisible());
    QCOMPARE(boxes[0]->windowTitle(), QString("Synchronization"));
    QCOMPARE(boxes[0]->text(), QString("Server refused\r\n"));
    QCOMPARE(boxes[0]->icon(), QMessageBox::Information);
    QVERIFY(!form.frmText());
    boxes[0]->accept();
  }

  void layoutFollowsTheSizeAndHoldsItsMinimum() {
    FrmMsgBox form;
    form.show();
    form.resize(ClientSize(6000, 5025));
    QCOMPARE(OuterWidthTwips(form.width()), 6000);
    QCOMPARE(OuterHeightTwips(form.height()), 5025);
    int width = OuterWidthTwips(form.width());
    int height = OuterHeightTwips(form.height());
    QRect list = form.lvMsgBox()->geometry();
    QCOMPARE(list.topLeft(), QPoint(Px(50), Px(50)));
    QCOMPARE(list.width(), Px(width - 180));
    QCOMPARE(list.height(), Px(height - 1450));
    QCOMPARE(form.lvMsgBox()->columnWidth(0), Px(width - 200));
    QRect bar = form.pbStatus()->geometry();
    QCOMPARE(bar.top(), Px(50 + height - 1450 + 60));
    QCOMPARE(bar.width(), std::min(Px(width - 150), form.width() - 2 * Px(50)));
    QVERIFY(bar.right() < form.width());
    QRect close = form.btnClose()->geometry();
    QRect details = form.btnDetails()->geometry();
    QCOMPARE(close.top(), Px(50 + height - 1450 + 450));
    QCOMPARE(close.left(), Px(width / 2 - 150) - close.width());
    QCOMPARE(details.top(), close.top());
    QCOMPARE(details.left(), close.right() + 1 + Px(200));
    QVERIFY(details.right() < form.width());

    // Smaller than the minimum springs back to it.
    form.resize(50, 40);
    QCOMPARE(form.size(), form.minimumSize());
    QVERIFY(OuterWidthTwips(form.width()) >= FrmMsgBox::kMinimumWidthTwips - 7);
    QVERIFY(OuterHeightTwips(form.height()) >= FrmMsgBox::kMinimumHeightTwips - 7);
    QVERIFY(form.btnDetails()->geometry().bottom() < form.height());
  }
};

QTEST_MAIN(FrmMsgBoxTest)
#include "FrmMsgBoxTest.moc"
