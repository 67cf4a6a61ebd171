#pragma once

#include <string>
#include <vector>

namespace halcyra::setup::installer {

// What a program run to its end printed and how it ended.
struct ChildResult {
  int status = -1;     // the exit status; -1 when it could not start or was killed
  std::string output;  // standard output; standard error goes to /dev/null
};

// Runs a program found on PATH with its arguments (no shell) and waits for it.
ChildResult RunChildProgram(const std::vector<std::string>& arguments);

}  // namespace halcyra::setup::installer
