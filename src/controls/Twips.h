#pragma once

#include <cmath>

// The control's measures are given in twips: 15 twips to a (logical) pixel at 96 dpi.
namespace halcyra::controls {

inline constexpr int kTwipsPerPixel = 15;

inline int Px(double twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}
inline int Twips(int pixels) {
  return pixels * kTwipsPerPixel;
}

}  // namespace halcyra::controls
