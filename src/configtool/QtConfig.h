#pragma once

#include "configtool/CConfig.h"

namespace halcyra::configtool {

// CConfig with Qt Widgets: each OpenConfigDialog shows a new dialog modally (inside a
// gui::GuiSession) and releases it when it closes. GUI thread only.
class QtConfig : public CConfig {
 public:
  // The component's name: the source of its errors and the program name of its session.
  static constexpr const char* kComponent = "QvlClteConfigMng";
  static constexpr const char* kOwnTitle = "HALCYRALINK";
  static constexpr const char* kConfigErrorText =
      "Config Error. Please contact Halcyra Support Service.\r\n";

  std::string AppTitle() const override;
  void SetAppTitle(const std::string& value) override { app_title_ = value; }
  std::string AppVersion() const override { return app_version_; }
  void SetAppVersion(const std::string& value) override { app_version_ = value; }
  bool HideDocsTab() const override { return hide_docs_tab_; }
  void SetHideDocsTab(bool value) override { hide_docs_tab_ = value; }

  // Raises only kNoDisplay, when there is no display to show anything on.
  bool OpenConfigDialog(bool FirstTime = false) override;
  Outcome LastOutcome() const override { return outcome_; }

 private:
  bool ShowDialog(bool FirstTime);

  Outcome outcome_ = Outcome::kNotApplied;
  std::string app_title_;
  std::string app_version_;
  bool hide_docs_tab_ = false;
};

}  // namespace halcyra::configtool
