#pragma once

#include <cmath>

// The windows' measures are given in twips of their client area: 15 twips to a pixel
// at 96 dpi.
namespace halcyra::errviewer::windows {

inline constexpr int kTwipsPerPixel = 15;

inline int Px(int twips) {
  return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}

}  // namespace halcyra::errviewer::windows
