#pragma once

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::configtool {

// The configuration tool: one modal dialog in which the user reviews the clearinghouse
// account, changes its password, sets the scheduling, logging and reporting
// preferences, and configures the folders of each interchange document. It lives in
// the window library QvlClteConfigMng, which a host without Qt creates by its
// programmatic identifier.
//
// OpenConfigDialog is modal and never raises: every failure is shown to the user in
// a message box. Call it from the thread that runs (or may start) the process's
// window toolkit. The object holds only the three properties; not thread-safe.
class CConfig : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QvlClteConfigMng.CConfig";

  // The calling application's title; it also captions every message box of the tool.
  // Reading an empty title gives the tool's own.
  virtual std::string AppTitle() const = 0;
  virtual void SetAppTitle(const std::string& value) = 0;
  // The calling application's version, kept for display.
  virtual std::string AppVersion() const = 0;
  virtual void SetAppVersion(const std::string& value) = 0;
  // Hides the "Application" and "Integration Settings" pages.
  virtual bool HideDocsTab() const = 0;
  virtual void SetHideDocsTab(bool value) = 0;

  // Shows the dialog; true when the user applied changes. With FirstTime the
  // "Integration Settings" page is selected (and nothing is shown, true returned,
  // when those pages are hidden).
  virtual bool OpenConfigDialog(bool FirstTime = false) = 0;

  // How the last OpenConfigDialog ended, for a host that must tell a failure (already
  // shown to the user in a box) from a dialog closed without applying: its Boolean
  // answer is false for both. kNotApplied before the first call.
  enum class Outcome { kApplied, kNotApplied, kFailed };
  virtual Outcome LastOutcome() const = 0;
};

}  // namespace halcyra::configtool
