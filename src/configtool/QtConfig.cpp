#include "configtool/QtConfig.h"

#include "configtool/FrmConfig.h"
#include "gui/GuiSession.h"
#include "platform/AutomationError.h"

namespace halcyra::configtool {

std::string QtConfig::AppTitle() const {
  return app_title_.empty() ? kOwnTitle : app_title_;
}

bool QtConfig::OpenConfigDialog(bool FirstTime) {
  // Failed unless the dialog was shown and closed, or had nothing to show.
  outcome_ = Outcome::kFailed;
  return ShowDialog(FirstTime);
}

bool QtConfig::ShowDialog(bool FirstTime) {
  // The folders are on the hidden pages: there is nothing to set up.
  if (FirstTime && hide_docs_tab_) {
    outcome_ = Outcome::kApplied;
    return true;
  }
  const gui::GuiSession session(kComponent);
  const MessageBoxes boxes(app_title_);
  try {
    FrmConfig dialog(boxes, hide_docs_tab_, QApplication::activeWindow());
    if (!dialog.Load()) return false;
    if (FirstTime) dialog.Pages()->setCurrentIndex(FrmConfig::kIntegrationPage);
    dialog.exec();
    outcome_ = dialog.ChangesApplied() ? Outcome::kApplied : Outcome::kNotApplied;
    return dialog.ChangesApplied();
  } catch (const platform::AutomationError& error) {
    boxes.ShowError(QApplication::activeWindow(),
                    kConfigErrorText + QString::fromStdString(error.description()));
  } catch (const std::exception& error) {
    boxes.ShowError(QApplication::activeWindow(),
                    kConfigErrorText + QString::fromUtf8(error.what()));
  }
  return false;
}

}  // namespace halcyra::configtool
