#pragma once

#include <QSize>
#include <cmath>

// Window measures are given in twips: 15 twips to a pixel at 96 dpi. Window sizes in
// twips are outer sizes, frame and caption included, while Qt sizes the client area;
// a sizeable tool window's frame and caption take about this much.
namespace halcyra::msgbox::server {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kFrameWidthTwips = 120;
inline constexpr int kFrameHeightTwips = 420;

inline int Px(int twips) {
  return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}
inline int Twips(int pixels) {
  return pixels * kTwipsPerPixel;
}

// The client area of a window whose outer size is given in twips.
inline QSize ClientSize(int width_twips, int height_twips) {
  return {Px(width_twips - kFrameWidthTwips), Px(height_twips - kFrameHeightTwips)};
}

// The outer size in twips of a window with this client area.
inline int OuterWidthTwips(int client_width) {
  return Twips(client_width) + kFrameWidthTwips;
}
inline int OuterHeightTwips(int client_height) {
  return Twips(client_height) + kFrameHeightTwips;
}

}  // namespace halcyra::msgbox::server
