#include "TerminalMsgBox.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include "Output.h"
#include "msgbox/client/ConsoleMsgBox.h"
#include "platform/ComponentRegistry.h"

namespace halcyralink {

namespace msgbox = halcyra::msgbox;
using halcyra::msgbox::CMsgBoxEvents;
using halcyra::msgbox::IconQualifier;
using halcyra::msgbox::client::ConsoleMsgBox;

namespace {

struct Shown {
  std::string last_line;
  std::string details;  // the texts behind the failures
  std::string stopped;  // the lines shown as failed
};

Shown& Seen() {
  static Shown shown;
  return shown;
}

// Each text once: a cause that every task repeats is kept the first time.
void Keep(std::string& texts, const std::string& text) {
  if (text.empty() || ("\n" + texts).find("\n" + text + "\n") != std::string::npos) return;
  texts += text + "\n";
}

// The console window, with what it shows as failed kept aside.
class RecordingMsgBox : public msgbox::_CMsgBox {
 public:
  explicit RecordingMsgBox(const ConsoleMsgBox::Options& options) : console_(options) {}

  std::int32_t AddMsg(const std::string& strMessage, IconQualifier icQualifier,
                      std::int32_t lngPos) override {
    Seen().last_line = strMessage;
    if (icQualifier == halcyra::msgbox::icqStop) Keep(Seen().stopped, strMessage);
    return console_.AddMsg(strMessage, icQualifier, lngPos);
  }
  void AddDetail(const std::string& strDetails, IconQualifier lngQlfr, bool Tittle) override {
    Keep(Seen().details, strDetails);
    console_.AddDetail(strDetails, lngQlfr, Tittle);
  }
  void ChangeLastTo(IconQualifier icQualifier) override {
    if (icQualifier == halcyra::msgbox::icqStop) Keep(Seen().stopped, Seen().last_line);
    console_.ChangeLastTo(icQualifier);
  }
  void Clear(bool DisableClose) override { console_.Clear(DisableClose); }
  void CloseWindow() override { console_.CloseWindow(); }
  void EnableClose() override { console_.EnableClose(); }
  void ChangeProgressBar(double dblPercent) override { console_.ChangeProgressBar(dblPercent); }
  void DisableClose() override { console_.DisableClose(); }
  void SetManualProgressBar(bool value) override { console_.SetManualProgressBar(value); }
  bool ManualProgressBar() override { return console_.ManualProgressBar(); }
  void SetDetailsAsMsgBox(bool value) override { console_.SetDetailsAsMsgBox(value); }
  bool DetailsAsMsgBox() override { return console_.DetailsAsMsgBox(); }
  void SetFormTitle(const std::string& value) override { console_.SetFormTitle(value); }
  std::string FormTitle() override { return console_.FormTitle(); }
  void SetEventHandler(std::weak_ptr<CMsgBoxEvents> handler) override {
    console_.SetEventHandler(std::move(handler));
  }

 private:
  ConsoleMsgBox console_;
};

}  // namespace

void UseTerminalMsgBox() {
  ConsoleMsgBox::Options console;
  // Standard output carries the results only.
  console.out = &Progress();
  const bool terminal = ShowProgress() && isatty(STDERR_FILENO) != 0;
  console.ansi = terminal;
  console.terminal_fd = terminal ? STDERR_FILENO : -1;
  // Ctrl+C is the command's own (InterruptGuard).
  console.catch_interrupt = false;
  halcyra::platform::RegisterHostClass(
      msgbox::_CMsgBox::kProgId, [console] { return std::make_shared<RecordingMsgBox>(console); });
}

std::string ShownFailures() {
  return Seen().details + Seen().stopped;
}

}  // namespace halcyralink
