#include "msgbox/client/ConsoleMsgBox.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <iostream>
#include <mutex>
#include <vector>

#include "platform/OsServices.h"
#include "platform/Wait.h"

namespace halcyra {

struct ConsoleMsgBox::Attachment {
  std::weak_ptr<CMsgBoxEvents> handler;
  std::weak_ptr<ConsoleMsgBox::Window> window;
  int pendingCancels = 0;
};

namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
  interrupted = true;
}

const char* Mark(std::int32_t qualifier) {
  switch (qualifier) {
    case icqOK:
      return "[ OK ] ";
    case icqRun:
      return "[ .. ] ";
    case icqWarn:
      return "[WARN] ";
    case icqStop:
      return "[FAIL] ";
    case icqTime:
      return "[WAIT] ";
    case icqNone:
      return "";
    default:
      return "       ";
  }
}

// Characters a text takes on the terminal: one per UTF-8 sequence.
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

// The progress a line's state stands for; -1 leaves the bar as it is.
double ProgressFor(std::int32_t qualifier) {
  switch (qualifier) {
    case icqNone:
    case icqTime:
      return 0;
    case icqOK:
      return 100;
    case icqRun:
    case icqWarn:
    case icqStop:
      return 5;
    default:
      return -1;
  }
}

}  // namespace

// The state every ConsoleMsgBox of the process shares and the terminal output.
class ConsoleMsgBox::Window {
 public:
  explicit Window(const Options& options)
      : out_(options.out ? *options.out : std::cerr),
        ansi_(options.ansi),
        catchInterrupt_(options.catchInterrupt),
        terminalFd_(options.terminalFd) {
    if (catchInterrupt_) {
      struct sigaction action {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      sigaction(SIGINT, &action, &previousInterrupt_);
    }
  }

  ~Window() {
    Close();
    if (catchInterrupt_) sigaction(SIGINT, &previousInterrupt_, nullptr);
  }

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Attach(const std::shared_ptr<Attachment>& attachment) { attached_.push_back(attachment); }

  std::int32_t AddMsg(const std::string& text, std::int32_t qualifier, std::int32_t position) {
    ShowTitle();
    std::int32_t result;
    if (position > 0 && position <= static_cast<std::int32_t>(lines_.size())) {
      lines_[position - 1] = {text, qualifier, IsBold(lines_[position - 1])};
      result = position;
    } else {
      lines_.push_back({text, qualifier, qualifier == icqNone});
      result = static_cast<std::int32_t>(lines_.size());
    }
    if (!manual_) SetProgressValue(ProgressFor(qualifier));
    PrintLine(result);
    return result;
  }

  void AddDetail(const std::string& text, bool title) {
    details_ += (title ? "" : "  ") + text + "\r\n";
    printedDetails_ = false;
  }

  void Clear(bool disableClose) {
    ClearProgressLine();
    lines_.clear();
    printedLine_ = 0;
    progress_ = 0;
    if (shown_) out_ << '\n';
    if (disableClose) closeEnabled_ = false;
    out_.flush();
  }

  void ChangeLastTo(std::int32_t qualifier) {
    if (lines_.empty()) return;
    lines_.back().qualifier = qualifier;
    SetProgressValue(ProgressFor(qualifier));
    PrintLine(static_cast<std::int32_t>(lines_.size()));
  }

  void CloseWindow() {
    Wait(2000);
    for (auto& weak : attached_)
      if (auto attachment = weak.lock()) ++attachment->pendingCancels;
    if (closeAllowed_) Close();
  }

  void EnableClose() {
    closeAllowed_ = true;
    closeEnabled_ = true;
  }
  void DisableClose() { closeEnabled_ = false; }

  void ChangeProgressBar(double percent) {
    if (!(percent >= 0 && percent <= 100))
      throw AutomationError(msgbox_error::kInvalidPropertyValue, "TWMsgBox",
                            "Invalid property value");
    SetProgress(percent);
  }

  bool manual_ = false;
  bool detailsAsMsgBox_ = false;
  std::string title_ = "Tanwick Status";

  // Delivers Ctrl+C as a press of Cancel.
  void CheckInterrupt() {
    if (!catchInterrupt_ || !interrupted.exchange(false)) return;
    for (auto& weak : attached_)
      if (auto attachment = weak.lock()) ++attachment->pendingCancels;
  }

 private:
  struct Line {
    std::string text;
    std::int32_t qualifier;
    bool bold;
  };

  static bool IsBold(const Line& line) { return line.bold; }

  void ShowTitle() {
    if (shown_ && shownTitle_ == title_) return;
    ClearProgressLine();
    out_ << (ansi_ ? "\033[1m" : "") << "== " << title_ << " ==" << (ansi_ ? "\033[0m" : "")
         << '\n';
    shown_ = true;
    shownTitle_ = title_;
    printedLine_ = 0;
  }

  // A terminal rewrites the line just printed in place; everything else (an earlier
  // line, a log file) gets the line printed again.
  void PrintLine(std::int32_t number) {
    const Line& line = lines_[number - 1];
    ClearProgressLine();
    // A line longer than the terminal took several rows: all of them go.
    if (ansi_ && number == printedLine_) out_ << "\033[" << printedRows_ << "A\r\033[J";
    out_ << Mark(line.qualifier);
    if (line.bold && ansi_)
      out_ << "\033[1m" << line.text << "\033[0m";
    else
      out_ << line.text;
    out_ << '\n';
    printedLine_ = number;
    const std::size_t columns = Columns();
    const std::size_t width = DisplayWidth(Mark(line.qualifier)) + DisplayWidth(line.text);
    printedRows_ = width == 0 ? 1 : (width + columns - 1) / columns;
    DrawProgressLine();
  }

  // The terminal's width; 80 when it cannot be told.
  std::size_t Columns() const {
    winsize size{};
    if (terminalFd_ >= 0 && ioctl(terminalFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
      return size.ws_col;
    return 80;
  }

  void SetProgressValue(double percent) {
    if (percent >= 0) progress_ = percent;
  }

  void SetProgress(double percent) {
    SetProgressValue(percent);
    ClearProgressLine();
    DrawProgressLine();
  }

  void DrawProgressLine() {
    if (ansi_ && shown_ && !closed_) {
      // "[" bar "] 100%" kept short of the last column, so the terminal never wraps it.
      const long columns = static_cast<long>(Columns());
      const long barWidth = std::min(30L, columns - 9);
      if (barWidth >= 5) {
        long filled = std::lround(progress_ * static_cast<double>(barWidth) / 100);
        out_ << "[" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(barWidth - filled), '-') << "] ";
      }
      out_ << std::lround(progress_) << "%";
      progressDrawn_ = true;
    }
    out_.flush();
  }

  void ClearProgressLine() {
    if (progressDrawn_) out_ << "\r\033[K";
    progressDrawn_ = false;
  }

  void Close() {
    if (closed_) return;
    ClearProgressLine();
    if (!details_.empty() && !printedDetails_) {
      out_ << "Details:\n";
      std::string text = details_;
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      out_ << text;
      printedDetails_ = true;
    }
    out_.flush();
    closed_ = true;
  }

  std::ostream& out_;
  bool ansi_;
  bool catchInterrupt_;
  int terminalFd_;
  std::size_t printedRows_ = 1;
  struct sigaction previousInterrupt_ {};
  std::vector<Line> lines_;
  std::string details_;
  double progress_ = 0;
  bool closeAllowed_ = false;
  bool closeEnabled_ = true;
  bool shown_ = false;
  std::string shownTitle_;
  bool progressDrawn_ = false;
  bool printedDetails_ = false;
  bool closed_ = false;
  std::int32_t printedLine_ = 0;
  std::vector<std::weak_ptr<Attachment>> attached_;

 public:
  // A closed window comes back fresh on its next use, like a reloaded form.
  bool closed() const { return closed_; }
};

namespace {

std::mutex windowMutex;
std::weak_ptr<ConsoleMsgBox::Window> sharedWindow;

std::shared_ptr<ConsoleMsgBox::Window> TheWindow(const ConsoleMsgBox::Options& options) {
  std::lock_guard lock(windowMutex);
  auto window = sharedWindow.lock();
  if (!window || window->closed()) {
    window = std::make_shared<ConsoleMsgBox::Window>(options);
    sharedWindow = window;
  }
  return window;
}

}  // namespace

ConsoleMsgBox::ConsoleMsgBox(const Options& options)
    : options_(options), attachment_(std::make_shared<Attachment>()) {
  Win();
  hook_ = AddDoEventsHook([attachment = attachment_] {
    if (auto window = attachment->window.lock()) window->CheckInterrupt();
    while (attachment->pendingCancels > 0) {
      --attachment->pendingCancels;
      if (auto handler = attachment->handler.lock()) handler->CancelAction(1);
    }
  });
}

ConsoleMsgBox::~ConsoleMsgBox() {
  RemoveDoEventsHook(hook_);
}

ConsoleMsgBox::Window& ConsoleMsgBox::Win() {
  if (!window_ || window_->closed()) {
    window_ = TheWindow(options_);
    window_->Attach(attachment_);
    attachment_->window = window_;
  }
  return *window_;
}

std::int32_t ConsoleMsgBox::AddMsg(const std::string& strMessage, IconQualifier icQualifier,
                                   std::int32_t lngPos) {
  return Win().AddMsg(strMessage, icQualifier, lngPos);
}

void ConsoleMsgBox::AddDetail(const std::string& strDetails, IconQualifier, bool Tittle) {
  Win().AddDetail(strDetails, Tittle);
}

void ConsoleMsgBox::Clear(bool DisableClose) {
  Win().Clear(DisableClose);
}
void ConsoleMsgBox::ChangeLastTo(IconQualifier icQualifier) {
  Win().ChangeLastTo(icQualifier);
}
void ConsoleMsgBox::CloseWindow() {
  Win().CloseWindow();
}
void ConsoleMsgBox::EnableClose() {
  Win().EnableClose();
}
void ConsoleMsgBox::ChangeProgressBar(double dblPercent) {
  Win().ChangeProgressBar(dblPercent);
}
void ConsoleMsgBox::DisableClose() {
  Win().DisableClose();
}
void ConsoleMsgBox::SetManualProgressBar(bool value) {
  Win().manual_ = value;
}
bool ConsoleMsgBox::ManualProgressBar() {
  return Win().manual_;
}
void ConsoleMsgBox::SetDetailsAsMsgBox(bool value) {
  Win().detailsAsMsgBox_ = value;
}
bool ConsoleMsgBox::DetailsAsMsgBox() {
  return Win().detailsAsMsgBox_;
}
void ConsoleMsgBox::SetFormTitle(const std::string& value) {
  Win().title_ = value;
}
std::string ConsoleMsgBox::FormTitle() {
  return Win().title_;
}

void ConsoleMsgBox::SetEventHandler(std::weak_ptr<CMsgBoxEvents> handler) {
  attachment_->handler = std::move(handler);
}

void RegisterConsoleMsgBox(const ConsoleMsgBox::Options& options) {
  RegisterHostClass(_CMsgBox::kProgId,
                    [options] { return std::make_shared<ConsoleMsgBox>(options); });
}

bool ConsoleMsgBoxSuits() {
  bool terminal = isatty(STDERR_FILENO) != 0;
  bool display = !GetEnvironment("DISPLAY").empty() || !GetEnvironment("WAYLAND_DISPLAY").empty();
  return terminal && !display;
}

}  // namespace halcyra
