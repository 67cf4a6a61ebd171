#include "gui/Twips.h"

#include <gtest/gtest.h>

using namespace halcyra::gui;

namespace {

TEST(Twips, PixelsAreRoundedToTheNearest) {
  const struct {
    int twips;
    int pixels;
  } cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {1215, 81}, {-8, -1}};
  for (const auto& c : cases) EXPECT_EQ(Px(c.twips), c.pixels) << c.twips << " twips";
  EXPECT_EQ(Twips(81), 1215);
}

TEST(Twips, ToolWindowOuterSizeRoundTripsThroughItsClientArea) {
  const QSize client = ClientSize(3495, 4695);
  EXPECT_EQ(client, QSize(225, 285));
  EXPECT_EQ(OuterWidthTwips(client.width()), 3495);
  EXPECT_EQ(OuterHeightTwips(client.height()), 4695);
}

}  // namespace
