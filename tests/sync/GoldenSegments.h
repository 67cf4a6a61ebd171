#pragma once

// The segments of a golden X12 file of tests/x12utils/golden (HALCYRA_X12_GOLDEN_DIR
// names the folder), without terminators and line breaks, for tests that read or
// deliver them. Pure; thread-safe.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> GoldenSegments(const std::string& name) {
  std::ifstream in(std::string(HALCYRA_X12_GOLDEN_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> segments;
  std::string segment;
  while (std::getline(text, segment, '~')) {
    segment.erase(0, segment.find_first_not_of("\r\n"));
    if (!segment.empty()) segments.push_back(segment);
  }
  return segments;
}
