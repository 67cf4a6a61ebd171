#include "Output.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <set>
#include <streambuf>

#include "RunLog.h"

namespace halcyralink {

namespace {

struct Choices {
  bool quiet = false;
  bool progress = false;
  bool verbose = false;
};

Choices& Chosen() {
  static Choices choices;
  return choices;
}

std::set<const CLI::App*>& Reporting() {
  static std::set<const CLI::App*> commands;
  return commands;
}

// Standard output of a command that reports what it did: to the terminal (unless
// --quiet) and to the log.
class ReportBuffer : public std::streambuf {
 public:
  ReportBuffer(std::streambuf* terminal, bool quiet) : terminal_(terminal), quiet_(quiet) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (!quiet_ && traits_type::eq_int_type(terminal_->sputc(traits_type::to_char_type(c)),
                                            traits_type::eof()))
      return traits_type::eof();
    runlog::Stream().put(traits_type::to_char_type(c));
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (!quiet_ && terminal_->sputn(text, count) != count) return 0;
    runlog::Stream().write(text, count);
    return count;
  }
  int sync() override { return quiet_ ? 0 : terminal_->pubsync(); }

 private:
  std::streambuf* terminal_;
  bool quiet_;
};

struct Redirection {
  std::unique_ptr<ReportBuffer> buffer;
  std::streambuf* saved = nullptr;
};

Redirection& Redirected() {
  static Redirection redirection;
  return redirection;
}

}  // namespace

void AddOutputOptions(CLI::App& command) {
  Choices& choices = Chosen();
  command.add_flag("-q,--quiet", choices.quiet,
                   "Print nothing but failures (the log keeps what was done)");
  command.add_flag("--progress", choices.progress,
                   "Show progress on standard error also when it is not a terminal");
  command.add_flag("--verbose", choices.verbose,
                   "After a failure's line, print its details (numbers, sources, every text)");
}

void ReportsWhatItDid(CLI::App& command) {
  Reporting().insert(&command);
}

void BeginOutput(const CLI::App* command) {
  if (Reporting().count(command) != 0) ReportWhatIsDone();
}

void ReportWhatIsDone() {
  runlog::Keep();
  Redirection& redirection = Redirected();
  if (redirection.saved) return;
  redirection.buffer = std::make_unique<ReportBuffer>(std::cout.rdbuf(), Quiet());
  redirection.saved = std::cout.rdbuf(redirection.buffer.get());
}

void EndOutput() {
  Redirection& redirection = Redirected();
  if (!redirection.saved) return;
  std::cout.flush();
  std::cout.rdbuf(redirection.saved);
  redirection.saved = nullptr;
  redirection.buffer.reset();
  runlog::Stream().flush();
}

bool Quiet() {
  return Chosen().quiet;
}

bool Verbose() {
  return Chosen().verbose;
}

bool ShowProgress() {
  return !Quiet() && (Chosen().progress || isatty(STDERR_FILENO) != 0);
}

std::ostream& Progress() {
  return ShowProgress() ? std::cerr : runlog::Stream();
}

void Note(const std::string& text) {
  if (!Quiet()) std::cerr << "halcyralink: " << text << "\n";
  runlog::Line(text);
}

}  // namespace halcyralink
