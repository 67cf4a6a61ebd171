#pragma once

// A whole file as text, for tests that compare what a program wrote.

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes; empty when it cannot be read (a file a test expects may be
// missing).
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
