#pragma once

#include <stdio.h>

#include <array>
#include <string>

// What the front end printed (standard output and error) and its exit status.
struct ProgramRun {
  int status;
  std::string output;
};

// Runs halcyralink with the arguments (already quoted for the shell), feeding `input`
// on standard input.
inline ProgramRun RunProgram(const std::string& arguments, const std::string& input = {}) {
  const std::string command =
      "printf '%s' '" + input + "' | " + HALCYRALINK_PROGRAM + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    output.append(buffer.data(), n);
  return {pclose(pipe), output};
}
