#pragma once

#include <cmath>

// The windows' measures are given in twips: 15 twips to a (logical) pixel at 96 dpi.
namespace halcyra::configtool {

inline constexpr int kTwipsPerPixel = 15;

inline int Px(int twips) {
  return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}

}  // namespace halcyra::configtool
