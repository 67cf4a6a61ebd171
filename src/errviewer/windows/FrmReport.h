#pragma once

#include <QDialog>
#include <QPushButton>

#include "errviewer/windows/ReportBrowser.h"

class QPrinter;

namespace halcyra::errviewer::windows {

// The report window "Submitted File Report": the report page in a browser, with a
// print and an exit button above it. Owned by whoever shows it (on the stack for a
// modal show); GUI thread only.
class FrmReport : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Submitted File Report";
  static constexpr int kWidthTwips = 10590;
  static constexpr int kHeightTwips = 5520;
  static constexpr int kBrowserTopTwips = 720;
  static constexpr int kPrintLeftTwips = 240;
  static constexpr int kButtonGapTwips = 100;

  explicit FrmReport(QWidget* parent = nullptr);

  // Shows the page file in the browser.
  void ViewReport(const QString& FileName);

  // Prints the page as shown, each report starting on a new page, shrunk where needed
  // so that its widest table fits the paper's width (FittedPrint.h).
  void PrintPage(QPrinter& printer);

  ReportBrowser* Browser() const { return browser_; }
  QPushButton* btnPrint() const { return btnPrint_; }
  QPushButton* btnExit() const { return btnExit_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Qt's print dialog, then the page to the printer chosen (a PDF file among them).
  void Print();

  ReportBrowser* browser_;
  QPushButton* btnPrint_;
  QPushButton* btnExit_;
};

}  // namespace halcyra::errviewer::windows
