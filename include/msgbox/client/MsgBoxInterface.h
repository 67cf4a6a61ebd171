#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra {

// States of a message line; the number is also what travels to the window server.
enum IconQualifier : std::int32_t {
  icqNone = 0,
  icqOK = 1,
  icqRun = 2,
  icqWarn = 3,
  icqStop = 4,
  icqTime = 5,
};

// Events of CMsgBox. Raised on the caller's thread from halcyra::DoEvents().
class CMsgBoxEvents {
 public:
  virtual ~CMsgBoxEvents() = default;
  // The window is being closed (button, system menu or CloseWindow); Flag is 1.
  virtual void CancelAction(std::int32_t Flag) = 0;
};

// The shared status message window, as its callers see it. Every object of a process
// (and of every process of the user) drives the same window.
class _CMsgBox : public AutomationObject {
 public:
  static constexpr const char* kProgId = "TWMsgBox.CMsgBox";

  // Adds a line (lngPos 0 or out of range) or rewrites line lngPos; returns its number.
  virtual std::int32_t AddMsg(const std::string& strMessage, IconQualifier icQualifier,
                              std::int32_t lngPos) = 0;
  // Appends a line to the details text ("  " in front unless Tittle) and enables
  // "View Detail...". lngQlfr is not used.
  virtual void AddDetail(const std::string& strDetails, IconQualifier lngQlfr,
                         bool Tittle = false) = 0;
  // Empties the list and the progress bar and keeps the window on top.
  virtual void Clear(bool DisableClose = false) = 0;
  virtual void ChangeLastTo(IconQualifier icQualifier) = 0;
  // Waits 2 s, then closes the window (refused until EnableClose).
  virtual void CloseWindow() = 0;
  virtual void EnableClose() = 0;
  // 0 to 100.
  virtual void ChangeProgressBar(double dblPercent) = 0;
  virtual void DisableClose() = 0;

  virtual void SetManualProgressBar(bool value) = 0;
  virtual bool ManualProgressBar() = 0;
  virtual void SetDetailsAsMsgBox(bool value) = 0;
  virtual bool DetailsAsMsgBox() = 0;
  virtual void SetFormTitle(const std::string& value) = 0;
  virtual std::string FormTitle() = 0;

  // The object that receives CancelAction; held weakly, so a handler that owns this
  // object does not keep itself alive.
  virtual void SetEventHandler(std::weak_ptr<CMsgBoxEvents> handler) = 0;
};

namespace msgbox_error {
// The window server went away or stopped answering (RPC_S_SERVER_UNAVAILABLE).
inline constexpr std::int32_t kServerUnavailable = static_cast<std::int32_t>(0x800706BAu);
// A value outside its range, for example a progress above 100.
inline constexpr std::int32_t kInvalidPropertyValue = 380;
// A server that draws offscreen refused a client that wants a window on the screen.
inline constexpr std::int32_t kNoVisibleWindow = 0x0A01;
}  // namespace msgbox_error

}  // namespace halcyra
