#pragma once

#include <QRect>
#include <QSize>
#include <cmath>

// Window measures are given in twips: 15 twips to a (logical) pixel at 96 dpi.
// Header only; every function is pure and thread-safe.
namespace halcyra::gui {

inline constexpr int kTwipsPerPixel = 15;

inline int Px(int twips) {
  return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}
inline int Twips(int pixels) {
  return pixels * kTwipsPerPixel;
}

// A control's place, given in twips of its parent's client area.
inline QRect TwipsRect(int left, int top, int width, int height) {
  return {Px(left), Px(top), Px(width), Px(height)};
}

// A sizeable tool window's size in twips is its outer size, frame and caption
// included, while Qt sizes the client area; frame and caption take about this much.
inline constexpr int kFrameWidthTwips = 120;
inline constexpr int kFrameHeightTwips = 420;

// The client area of a sizeable tool window whose outer size is given in twips.
inline QSize ClientSize(int width_twips, int height_twips) {
  return {Px(width_twips - kFrameWidthTwips), Px(height_twips - kFrameHeightTwips)};
}

// The outer size in twips of a sizeable tool window with this client area.
inline int OuterWidthTwips(int client_width) {
  return Twips(client_width) + kFrameWidthTwips;
}
inline int OuterHeightTwips(int client_height) {
  return Twips(client_height) + kFrameHeightTwips;
}

}  // namespace halcyra::gui
