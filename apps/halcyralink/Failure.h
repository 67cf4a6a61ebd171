#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A failure as a person reads it: one line on standard error that says what failed,
// the first cause in words and what to do. The numbers, sources and whole texts
// behind it go to the log, and follow the line with --verbose. Reads the settings
// of the installation in use; not thread-safe.
namespace halcyralink {

struct Explanation {
  std::string cause;   // "the clearinghouse at HOST refused the sign-in of account USER"
  std::string advice;  // what to do, naming the command to run; may be empty
};

// The first cause of a failure reported by the components, from its number, source
// and text (a broker failure inside it, "ErrNo: N ...", counts first).
Explanation Explain(std::int32_t number, const std::string& source, const std::string& description);

// "WHAT failed: CAUSE; ADVICE".
std::string FailureLine(const std::string& what, const Explanation& explanation);

// The details of an automation error for the log: number, source, text.
std::vector<std::string> ErrorDetails(std::int32_t number, const std::string& source,
                                      const std::string& description);

// The lines of a text, without their line breaks.
std::vector<std::string> SplitLines(const std::string& text);

// Prints "halcyralink: LINE" on standard error, then the details with --verbose;
// logs them all.
void ReportFailure(const std::string& line, const std::vector<std::string>& details = {});

}  // namespace halcyralink
