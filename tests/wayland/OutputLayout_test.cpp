// What the Wayland host makes of the outputs the compositor describes, and its -fps text,
// without a compositor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "wayland/FpsText.h"
#include "wayland/OutputLayout.h"

namespace zarnek {
namespace {

struct LayoutCase {
    const char* what;
    std::vector<OutputPlace> outputs;
    int32_t width, height;
    std::vector<PixelRect> shown, monitors;
};

TEST(OutputLayout, PlacesEachOutputsPixelsAtItsLogicalPlace) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each OutputPlace reads as logical x, y, width and height, then buffer width and height, then
    // scale, the order the next test builds them in. In the scale-2 case, the second output's
    // logical x of 1280 lands at pixel 2560, and its 1920-pixel buffer ends at 4480. In the offset
    // case, the corner (-1920, -200) moves to (0, 0), so the second output starts at (1920, 200).
    const LayoutCase cases[] = {
        {"two side by side, the second taller",
         {{0, 0, 1280, 720, 1280, 720, 1}, {1280, 0, 1920, 1080, 1920, 1080, 1}},
         3200, 1080,
         {{0, 0, 1280, 720}, {1280, 0, 3200, 1080}},
         {{0, 0, 1280, 720}, {1280, 0, 3200, 1080}}},
        {"a layout left of and above zero starts at the client's corner",
         {{-1920, -200, 1920, 1080, 1920, 1080, 1}, {0, 0, 1280, 1024, 1280, 1024, 1}},
         3200, 1224,
         {{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}},
         {{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}}},
        {"scales 2 and 1: the layout in the scale-2 output's pixels, the other shows the top left of its place",
         {{0, 0, 1280, 720, 2560, 1440, 2}, {1280, 0, 1920, 1080, 1920, 1080, 1}},
         4480, 1440,
         {{0, 0, 2560, 1440}, {2560, 0, 4480, 1080}},
         {{0, 0, 2560, 1440}, {2560, 0, 4480, 1080}}},
        {"a fractional scale rounds the buffer up past the next output's place: the monitor is cut there",
         {{0, 0, 910.5, 600, 1366, 900, 1.5}, {910.5, 0, 400, 600, 600, 900, 1.5}},
         1966, 900,
         {{0, 0, 1366, 900}, {1366, 0, 1966, 900}},
         {{0, 0, 1366, 900}, {1366, 0, 1966, 900}}},
        {"mirrors keep the same place (the run leaves the second out)",
         {{0, 0, 1920, 1080, 1920, 1080, 1}, {0, 0, 1920, 1080, 1920, 1080, 1}},
         1920, 1080,
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}},
        {"a logical size not known yet is taken at the buffer's",
         {{0, 0, 0, 0, 800, 600, 1}},
         800, 600,
         {{0, 0, 800, 600}},
         {{0, 0, 800, 600}}},
        {"absurd places and scales stay within 2^24 pixels and count as scale 1",
         {{nan, 1e300, 100, 100, 100, 100, -3}, {-1e300, 0, 100, 100, 100, 100, nan}},
         100, (1 << 24) + 100,
         {{0, 1 << 24, 100, (1 << 24) + 100}, {0, 0, 100, 100}},
         {{0, 1 << 24, 100, (1 << 24) + 100}, {0, 0, 100, 100}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ClientLayout layout = LayOutOutputs(c.outputs);
        EXPECT_EQ(layout.Width, c.width);
        EXPECT_EQ(layout.Height, c.height);
        EXPECT_EQ(layout.Shown, c.shown);
        // ASSERT stops this case on a count mismatch before the loop below indexes past either
        // vector.
        ASSERT_EQ(layout.Monitors.size(), c.monitors.size());
        for (size_t i = 0; i < c.monitors.size(); ++i) {
            EXPECT_EQ(layout.Monitors[i].Area, c.monitors[i]) << i;
            EXPECT_EQ(layout.Monitors[i].Primary, i == 0) << "the first output is the main one";
            const double scale = c.outputs[i].Scale;
            // A finite, positive scale is kept as given; NaN, negative or zero comes back as 1.0,
            // as with the absurd case's -3 and NaN.
            EXPECT_EQ(layout.Monitors[i].Scale, std::isfinite(scale) && scale > 0 ? scale : 1.0);
        }
    }
    EXPECT_EQ(LayOutOutputs({}).Width, 0);
}

// Side by side at a fractional scale whose logical widths do not land on whole pixels: the
// monitors never overlap (the run would leave one out), though the buffers may by a pixel.
TEST(OutputLayout, NeighboursNeverOverlapAsMonitors) {
    for (double scale : {1.25, 1.5, 1.75, 2.25}) {
        SCOPED_TRACE(scale);
        std::vector<OutputPlace> outputs;
        double x = 0;
        // Widths whose scaled edges fall between pixels: 1093 at scale 1.25 is 1366.25.
        for (double logical : {1093.0, 853.0, 1367.0}) {
            // Buffer sizes round to the nearest pixel, so a buffer can reach a pixel into the next
            // output's place.
            outputs.push_back({x, 0, logical, 768, static_cast<int32_t>(std::lround(logical * scale)),
                               static_cast<int32_t>(std::lround(768 * scale)), scale});
            x += logical;
        }
        const ClientLayout layout = LayOutOutputs(outputs);
        // Checks each monitor against the next one, so this relies on Monitors keeping the
        // outputs' order.
        for (size_t i = 1; i < layout.Monitors.size(); ++i)
            EXPECT_LE(layout.Monitors[i - 1].Area.Right, layout.Monitors[i].Area.Left) << i;
    }
}

std::vector<uint32_t> Pixels(int32_t w, int32_t h, uint32_t fill) { return std::vector<uint32_t>(size_t(w) * h, fill); }

TEST(FpsText, WhiteFigureOnABlackBoxInTheLowerLeftCorner) {
    // 9.96 rounds to 10.0, a negative rate shows 0.0, and for NaN only the fixed prefix is
    // checked.
    EXPECT_EQ(FpsLine(9.96), "FPS:  10.0");
    EXPECT_EQ(FpsLine(-5), "FPS:   0.0");
    EXPECT_EQ(FpsLine(std::numeric_limits<double>::quiet_NaN()).substr(0, 5), "FPS: ");

    constexpr int32_t W = 120, H = 40;
    auto bits = Pixels(W, H, 0x00FF00);
    const PixelView view{bits.data(), W, H, W};
    // "1." at dots of 2: two characters of 6 dots less the last blank, and a dot of edge all round.
    const PixelRect box = DrawFpsText(view, "1.", 2, 3);
    // With 2-pixel dots, 11 dots of text plus one edge dot on each side is 13 dots, or 26 pixels.
    // The height of 18 pixels is 9 dots. The margin of 3 puts the box 3 pixels in from the left
    // and bottom, so Top is 40 - 3 - 18 = 19.
    EXPECT_EQ(box, (PixelRect{3, H - 3 - 18, 3 + 26, H - 3}));
    auto at = [&](int32_t x, int32_t y) { return bits[size_t(y) * W + x]; };
    // The 1's top row is one dot in its middle column; the '.' fills its lower two rows' middle dots.
    const int32_t textLeft = box.Left + 2, textTop = box.Top + 2;
    EXPECT_EQ(at(textLeft + 2 * 2, textTop), 0xFFFFFFu);
    EXPECT_EQ(at(textLeft + 2 * 0, textTop), 0u);
    // The second character starts 6 dots (12 pixels) to the right; 6 dots down is its last row.
    EXPECT_EQ(at(textLeft + 6 * 2 + 2 * 2, textTop + 6 * 2), 0xFFFFFFu);
    EXPECT_EQ(at(box.Left, box.Top), 0u) << "the edge is black";
    // Right is one past the box's last column.
    EXPECT_EQ(at(box.Right, box.Top), 0x00FF00u) << "nothing beyond the box";
    EXPECT_EQ(at(box.Left, box.Top - 1), 0x00FF00u);
    long white = 0;
    for (uint32_t p : bits) white += p == 0xFFFFFF;
    EXPECT_EQ(white, (10 + 4) * 4) << "the 1's ten dots and the '.''s four, 2 x 2 pixels each";
}

TEST(FpsText, ClipsToSmallPixels) {
    auto bits = Pixels(10, 5, 0x123456);
    const PixelRect box = DrawFpsText({bits.data(), 10, 5, 10}, "FPS: 60.0", 1, 10);
    // A margin of 10 in a 5-pixel-tall view leaves no room, so every pixel keeps its fill.
    EXPECT_TRUE(box.Empty()) << "the margin leaves no room";
    for (uint32_t p : bits) EXPECT_EQ(p, 0x123456u);
    const PixelRect clipped = DrawFpsText({bits.data(), 10, 5, 10}, "FPS: 60.0", 1, 0);
    // With no margin, the box is clipped to the whole 10 by 5 view.
    EXPECT_EQ(clipped, (PixelRect{0, 0, 10, 5})) << "the box's top and right cut";
    EXPECT_TRUE(DrawFpsText({nullptr, 0, 0, 0}, "FPS", 1, 0).Empty());
}

}  // namespace
}  // namespace zarnek
