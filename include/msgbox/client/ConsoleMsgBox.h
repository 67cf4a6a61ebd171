#pragma once

#include <memory>
#include <ostream>

#include "msgbox/MsgBoxInterface.h"

namespace halcyra::msgbox::client {

// The message window for hosts in a terminal: message lines with state marks, a
// progress bar redrawn in place (ANSI terminals only) and the details printed when
// the window closes or its last object goes away. All objects of a process share
// one window, like the objects of the window server. Closing (CloseWindow) raises
// CancelAction to every object at its next DoEvents(), and so does Ctrl+C when the
// host asked for it.
class ConsoleMsgBox : public _CMsgBox {
 public:
  struct Options {
    std::ostream* out = nullptr;   // std::cerr when not given
    bool ansi = false;             // redraw in place and bold lines
    bool catch_interrupt = false;  // Ctrl+C raises CancelAction instead of ending
    // The terminal behind out, if any: the bar and the lines rewritten in place are
    // fitted to its width (read at each redraw, so a resized terminal is followed).
    int terminal_fd = -1;
  };

  explicit ConsoleMsgBox(const Options& options);
  ~ConsoleMsgBox() override;
  ConsoleMsgBox(const ConsoleMsgBox&) = delete;
  ConsoleMsgBox& operator=(const ConsoleMsgBox&) = delete;

  std::int32_t AddMsg(const std::string& strMessage, IconQualifier icQualifier,
                      std::int32_t lngPos) override;
  void AddDetail(const std::string& strDetails, IconQualifier lngQlfr,
                 bool Tittle = false) override;
  void Clear(bool DisableClose = false) override;
  void ChangeLastTo(IconQualifier icQualifier) override;
  void CloseWindow() override;
  void EnableClose() override;
  void ChangeProgressBar(double dblPercent) override;
  void DisableClose() override;
  void SetManualProgressBar(bool value) override;
  bool ManualProgressBar() override;
  void SetDetailsAsMsgBox(bool value) override;
  bool DetailsAsMsgBox() override;
  void SetFormTitle(const std::string& value) override;
  std::string FormTitle() override;
  void SetEventHandler(std::weak_ptr<CMsgBoxEvents> handler) override;

  class Window;
  struct Attachment;

 private:
  Window& Win();

  Options options_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<Attachment> attachment_;
  int hook_ = 0;
};

// Registers ConsoleMsgBox as this process's TWMsgBox.CMsgBox (a host registration,
// so it wins over the window server's client).
void RegisterConsoleMsgBox(const ConsoleMsgBox::Options& options);

// True when the host runs in a terminal and there is no display to show a window on.
bool ConsoleMsgBoxSuits();

}  // namespace halcyra::msgbox::client
