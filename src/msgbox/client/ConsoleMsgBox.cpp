/*
 * Shows the message window as text on a terminal stream. Every ConsoleMsgBox in the process shares
 * one Window from TheWindow, which prints status lines, a progress bar and, on close, the details.
 * Cancels from CloseWindow or Ctrl+C are counted in each box's Attachment and delivered to its
 * handler by the box's DoEvents hook. A closed Window is replaced by a fresh one on a box's next
 * call.
 */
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

#include "platform/Display.h"
#include "platform/Wait.h"

namespace halcyra::msgbox::client {

// The Attachment is shared by the box and its hook, and the Window reaches it only weakly, so any
// of the three may go first.
struct ConsoleMsgBox::Attachment {
  std::weak_ptr<CMsgBoxEvents> handler;
  std::weak_ptr<ConsoleMsgBox::Window> window;
  // This counts cancels not yet delivered; the hook raises one CancelAction(1) per count.
  int pending_cancels = 0;
};

namespace {

// A signal handler may only set a lock-free atomic; CheckInterrupt picks the flag up later.
std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
  interrupted = true;
}

// Every mark is seven columns wide, and unknown qualifiers get seven spaces, so texts line up;
// icqNone lines have no mark.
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
        catch_interrupt_(options.catch_interrupt),
        terminal_fd_(options.terminal_fd) {
    if (catch_interrupt_) {
      struct sigaction action {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      // The previous SIGINT action is saved so the destructor can restore it.
      sigaction(SIGINT, &action, &previous_interrupt_);
    }
  }

  ~Window() {
    Close();
    if (catch_interrupt_) sigaction(SIGINT, &previous_interrupt_, nullptr);
  }

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Attach(const std::shared_ptr<Attachment>& attachment) { attached_.push_back(attachment); }

  std::int32_t AddMsg(const std::string& text, std::int32_t qualifier, std::int32_t position) {
    ShowTitle();
    std::int32_t result;
    // Positions are 1-based. An existing position is replaced in place, keeping its bold flag; any
    // other value, such as 0 or 5 with three lines, appends, and 5 then returns 4.
    if (position > 0 && position <= static_cast<std::int32_t>(lines_.size())) {
      lines_[position - 1] = {text, qualifier, IsBold(lines_[position - 1])};
      result = position;
    } else {
      // Lines without a state are printed bold, as headings.
      lines_.push_back({text, qualifier, qualifier == icqNone});
      result = static_cast<std::int32_t>(lines_.size());
    }
    // In manual mode the bar moves only through ChangeProgressBar.
    if (!manual) SetProgressValue(ProgressFor(qualifier));
    PrintLine(result);
    return result;
  }

  void AddDetail(const std::string& text, bool heading) {
    // Headings are flush left and other details indented by two spaces; the \r is stripped when
    // Close prints them.
    details_ += (heading ? "" : "  ") + text + "\r\n";
    // Cleared so that details added after an earlier print are printed again at close.
    printed_details_ = false;
  }

  void Clear(bool disable_close) {
    ClearProgressLine();
    lines_.clear();
    // With no line printed, the next line is never written over the last one shown.
    printed_line_ = 0;
    progress_ = 0;
    if (shown_) out_ << '\n';
    if (disable_close) close_enabled_ = false;
    out_.flush();
  }

  void ChangeLastTo(std::int32_t qualifier) {
    if (lines_.empty()) return;
    lines_.back().qualifier = qualifier;
    // Unlike AddMsg, this sets the progress even in manual mode.
    SetProgressValue(ProgressFor(qualifier));
    PrintLine(static_cast<std::int32_t>(lines_.size()));
  }

  void CloseWindow() {
    platform::Wait(2000);
    // Every live attached box gets a cancel, whether or not the window closes.
    for (auto& weak : attached_)
      if (auto attachment = weak.lock()) ++attachment->pending_cancels;
    // The window closes only after EnableClose has been called.
    if (close_allowed_) Close();
  }

  void EnableClose() {
    close_allowed_ = true;
    close_enabled_ = true;
  }
  void DisableClose() { close_enabled_ = false; }

  void ChangeProgressBar(double percent) {
    // The negated range test also rejects NaN.
    if (!(percent >= 0 && percent <= 100))
      platform::RaisePlatformError(platform::kInvalidPropertyValue, "TWMsgBox");
    SetProgress(percent);
  }

  bool manual = false;
  bool details_as_msg_box = false;
  std::string title = "Tanwick Status";

  // Delivers Ctrl+C as a press of Cancel.
  void CheckInterrupt() {
    // exchange consumes the flag, so one Ctrl+C gives each attached box one cancel.
    if (!catch_interrupt_ || !interrupted.exchange(false)) return;
    for (auto& weak : attached_)
      if (auto attachment = weak.lock()) ++attachment->pending_cancels;
  }

 private:
  struct Line {
    std::string text;
    std::int32_t qualifier;
    bool bold;
  };

  static bool IsBold(const Line& line) { return line.bold; }

  void ShowTitle() {
    // The heading is printed on first use and again whenever the title changes.
    if (shown_ && shown_title_ == title) return;
    ClearProgressLine();
    out_ << (ansi_ ? "\033[1m" : "") << "== " << title << " ==" << (ansi_ ? "\033[0m" : "") << '\n';
    shown_ = true;
    shown_title_ = title;
    // After a heading, the previous status line must not be rewritten in place.
    printed_line_ = 0;
  }

  // A terminal rewrites the line just printed in place; everything else (an earlier
  // line, a log file) gets the line printed again.
  void PrintLine(std::int32_t number) {
    const Line& line = lines_[number - 1];
    ClearProgressLine();
    // A line longer than the terminal took several rows: all of them go.
    if (ansi_ && number == printed_line_) out_ << "\033[" << printed_rows_ << "A\r\033[J";
    out_ << Mark(line.qualifier);
    if (line.bold && ansi_)
      out_ << "\033[1m" << line.text << "\033[0m";
    else
      out_ << line.text;
    out_ << '\n';
    printed_line_ = number;
    const std::size_t columns = Columns();
    const std::size_t width = DisplayWidth(Mark(line.qualifier)) + DisplayWidth(line.text);
    // This is a rounded-up division: 170 columns of text on an 80-column terminal took 3 rows, and
    // an empty line still takes 1.
    printed_rows_ = width == 0 ? 1 : (width + columns - 1) / columns;
    DrawProgressLine();
  }

  // The terminal's width; 80 when it cannot be told.
  std::size_t Columns() const {
    winsize size{};
    if (terminal_fd_ >= 0 && ioctl(terminal_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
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
      // At 80 columns the bar is 30 wide; below 14 columns it is under 5 and only the percentage
      // is drawn.
      const long bar_width = std::min(30L, columns - 9);
      if (bar_width >= 5) {
        // With progress 50 and width 30, 15 cells are filled.
        long filled = std::lround(progress_ * static_cast<double>(bar_width) / 100);
        out_ << "[" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(bar_width - filled), '-') << "] ";
      }
      out_ << std::lround(progress_) << "%";
      // The bar has no newline, so the next output must first erase it through ClearProgressLine.
      progress_drawn_ = true;
    }
    out_.flush();
  }

  void ClearProgressLine() {
    // Returns to column 0 and erases the line, which holds only the bar.
    if (progress_drawn_) out_ << "\r\033[K";
    progress_drawn_ = false;
  }

  void Close() {
    // Close runs once; the window is then replaced on the next use through Win.
    if (closed_) return;
    ClearProgressLine();
    if (!details_.empty() && !printed_details_) {
      out_ << "Details:\n";
      std::string text = details_;
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      out_ << text;
      printed_details_ = true;
    }
    out_.flush();
    closed_ = true;
  }

  std::ostream& out_;
  bool ansi_;
  bool catch_interrupt_;
  int terminal_fd_;
  std::size_t printed_rows_ = 1;
  struct sigaction previous_interrupt_ {};
  std::vector<Line> lines_;
  std::string details_;
  double progress_ = 0;
  bool close_allowed_ = false;
  bool close_enabled_ = true;
  bool shown_ = false;
  std::string shown_title_;
  bool progress_drawn_ = false;
  bool printed_details_ = false;
  bool closed_ = false;
  std::int32_t printed_line_ = 0;
  std::vector<std::weak_ptr<Attachment>> attached_;

 public:
  // A closed window comes back fresh on its next use, like a reloaded form.
  bool Closed() const { return closed_; }
};

namespace {

std::mutex window_mutex;
std::weak_ptr<ConsoleMsgBox::Window> shared_window;

// The window_mutex guards shared_window. The window lives as long as some box holds it, and is
// made anew when none does or it has closed.
std::shared_ptr<ConsoleMsgBox::Window> TheWindow(const ConsoleMsgBox::Options& options) {
  std::lock_guard lock(window_mutex);
  auto window = shared_window.lock();
  if (!window || window->Closed()) {
    window = std::make_shared<ConsoleMsgBox::Window>(options);
    shared_window = window;
  }
  return window;
}

}  // namespace

ConsoleMsgBox::ConsoleMsgBox(const Options& options)
    : options_(options), attachment_(std::make_shared<Attachment>()) {
  // The box attaches to the window before the hook exists, so the hook finds a window to poll.
  Win();
  // The hook captures only the attachment, so it does not depend on this box's lifetime.
  hook_ = platform::AddDoEventsHook([attachment = attachment_] {
    if (auto window = attachment->window.lock()) window->CheckInterrupt();
    while (attachment->pending_cancels > 0) {
      --attachment->pending_cancels;
      if (auto handler = attachment->handler.lock()) handler->CancelAction(1);
    }
  });
}

ConsoleMsgBox::~ConsoleMsgBox() {
  // The shared window stays alive while other boxes still hold it.
  platform::RemoveDoEventsHook(hook_);
}

ConsoleMsgBox::Window& ConsoleMsgBox::Win() {
  // After the window closes, the next call gets a new shared window and attaches to it again.
  if (!window_ || window_->Closed()) {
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

// The qualifier has no effect on the console.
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
  Win().manual = value;
}
bool ConsoleMsgBox::ManualProgressBar() {
  return Win().manual;
}
void ConsoleMsgBox::SetDetailsAsMsgBox(bool value) {
  Win().details_as_msg_box = value;
}
bool ConsoleMsgBox::DetailsAsMsgBox() {
  return Win().details_as_msg_box;
}
void ConsoleMsgBox::SetFormTitle(const std::string& value) {
  Win().title = value;
}
std::string ConsoleMsgBox::FormTitle() {
  return Win().title;
}

void ConsoleMsgBox::SetEventHandler(std::weak_ptr<CMsgBoxEvents> handler) {
  attachment_->handler = std::move(handler);
}

void RegisterConsoleMsgBox(const ConsoleMsgBox::Options& options) {
  // From here on the host creates a ConsoleMsgBox with these options wherever the CMsgBox
  // identifier is asked for.
  platform::RegisterHostClass(_CMsgBox::kProgId,
                              [options] { return std::make_shared<ConsoleMsgBox>(options); });
}

bool ConsoleMsgBoxSuits() {
  bool terminal = isatty(STDERR_FILENO) != 0;
  // This is true only when stderr is a terminal and there is no display.
  return terminal && !platform::HasDisplay();
}

}  // namespace halcyra::msgbox::client
