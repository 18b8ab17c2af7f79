// Memory surfaces: the area-averaging stretch that fills the glyph strips, and draws between
// surfaces with what changed.

#include <gtest/gtest.h>

#include <vector>

#include "surface/PixelSurface.h"

namespace zarnek {
namespace {

// The stride equals the width, so pixel (x, y) sits at index y * w + x. The view points into the
// vector, which must outlive it.
PixelView View(std::vector<uint32_t>& p, int32_t w, int32_t h) { return {p.data(), w, h, w}; }

TEST(StretchPixels, EachPixelIsTheMeanOfTheAreaItCovers) {
    std::vector<uint32_t> row{0x000000, 0x5A5A5A, 0xB4B4B4};  // 0, 90, 180
    std::vector<uint32_t> two(2), one(1), six(6);
    // Three to two: [0, 1.5) and [1.5, 3).
    StretchPixels(View(two, 2, 1), 0, 0, 2, 1, View(row, 3, 1), 0, 0, 3, 1);
    // The first pixel takes 0 whole and half of 90: (0 + 45) / 1.5 = 30. The second takes half of
    // 90 and all of 180: (45 + 180) / 1.5 = 150.
    EXPECT_EQ(two, (std::vector<uint32_t>{0x1E1E1E, 0x969696}));
    // One pixel covers all three: (0 + 90 + 180) / 3 = 90.
    StretchPixels(View(one, 1, 1), 0, 0, 1, 1, View(row, 3, 1), 0, 0, 3, 1);
    EXPECT_EQ(one[0], 0x5A5A5Au);
    // Larger: every pixel repeats, whole.
    StretchPixels(View(six, 6, 1), 0, 0, 6, 1, View(row, 3, 1), 0, 0, 3, 1);
    EXPECT_EQ(six, (std::vector<uint32_t>{0, 0, 0x5A5A5A, 0x5A5A5A, 0xB4B4B4, 0xB4B4B4}));
}

TEST(StretchPixels, ChannelsAndRowsAveragedApartAndClippedToTheDestination) {
    std::vector<uint32_t> square{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::vector<uint32_t> one(1);
    StretchPixels(View(one, 1, 1), 0, 0, 1, 1, View(square, 2, 2), 0, 0, 2, 2);
    EXPECT_EQ(one[0], 0x808080u);  // each channel (255 + 255) / 4, rounded
    std::vector<uint32_t> dst(4, 7);
    // The 4 x 4 target at (1, 1) runs past the 2 x 2 surface, so only pixel (1, 1) is written. It
    // takes the stretched image's top-left pixel, red. The returned rect is the clipped one.
    const PixelRect r = StretchPixels(View(dst, 2, 2), 1, 1, 4, 4, View(square, 2, 2), 0, 0, 2, 2);
    EXPECT_EQ(r, (PixelRect{1, 1, 2, 2}));
    EXPECT_EQ(dst, (std::vector<uint32_t>{7, 7, 7, 0xFF0000}));
}

TEST(PixelSurface, CopiesStretchesAndReportsWhatChanged) {
    auto composer = std::make_shared<SurfaceComposer>();
    PixelSurface back(composer, 8, 8), strip(composer, 4, 2);
    std::vector<uint32_t> atlas{0x10, 0x30, 0x50, 0x70};
    PixelSurface picture(composer, View(atlas, 4, 1), nullptr);
    // Each atlas pixel fills a column two rows high, so index 5 (row 1, column 1) holds 0x30.
    strip.DrawPictureDC(strip.DC(), 0, 0, 4, 2, picture.DC(), 0, 0, 4, 1, kSrcCopy, 255);
    EXPECT_EQ(strip.Pixels().Bits[5], 0x30u);
    back.Clear();
    // Drops what Clear reported, so the next call reports only the copy.
    back.TakeChanged();
    back.DrawPictureDC(back.DC(), 2, 4, 2, 2, strip.DC(), 2, 0, 2, 2, kSrcCopy, 255);
    EXPECT_EQ(back.Pixels().Bits[4 * 8 + 2], 0x50u);
    EXPECT_EQ(back.Pixels().Bits[5 * 8 + 3], 0x70u);
    EXPECT_EQ(back.TakeChanged(), (std::vector<PixelRect>{{0, 0, 8, 8}}));  // one 8 x 8 tile
    back.EnableAlphaBlending = true;
    back.DrawPictureDC(back.DC(), 0, 0, 1, 1, strip.DC(), 3, 0, 1, 1, kSrcCopy, 128);
    // The cleared pixel adds nothing, so 0x70 is scaled by 128 / 255 and rounded: (112 * 128 +
    // 127) / 255 = 56.
    EXPECT_EQ(back.Pixels().Bits[0], (0x70u * 128 + 127) / 255);
}

}  // namespace
}  // namespace zarnek
