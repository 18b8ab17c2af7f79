// How the rain looks on the screen: in the user's colour, in the user's own letters, sharp at
// large glyph sizes, and exactly as before with the defaults. Read from the screen, as a user
// sees the full-screen run (the test screen, 1024 x 768, holds whole cells of 16 and 64 pixels).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "Harness.h"
#include "windows/ImageDecoder.h"
#include "windows/SSForm.h"
#include "windows/resource.h"

namespace zarnek::testing {
namespace {

using Cell = std::vector<uint32_t>;

Cell CellAt(const Screenshot& s, int left, int top, int size) {
    Cell c;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) c.push_back(s.At(left + x, top + y));
    return c;
}

int Brightness(uint32_t pixel) {
    return std::max({static_cast<int>(pixel >> 16 & 255), static_cast<int>(pixel >> 8 & 255),
                     static_cast<int>(pixel & 255)});
}

// Every grid cell of the screen that shows some ink.
std::vector<Cell> InkedCells(const Screenshot& s, int size) {
    std::vector<Cell> cells;
    for (int top = 0; top + size <= s.Height; top += size)
        for (int left = 0; left + size <= s.Width; left += size) {
            Cell c = CellAt(s, left, top, size);
            if (std::any_of(c.begin(), c.end(), [](uint32_t p) { return Brightness(p) > 40; })) cells.push_back(c);
        }
    return cells;
}

// The share of a glyph's ink that is mid-tone: ink is what is brighter than a fifth of the cell's
// brightest pixel, mid-tone the ink below four fifths of it; over the cells with at least one
// cell-width of ink. Soft, stretched glyphs have much of it, sharp ones little.
struct MidTone {
    int64_t Ink = 0, Mid = 0;
    int Cells = 0;
    double Share() const { return Ink ? static_cast<double>(Mid) / static_cast<double>(Ink) : 1.0; }
};

MidTone MeasureMidTone(const Screenshot& s, int size) {
    MidTone m;
    for (const Cell& c : InkedCells(s, size)) {
        int peak = 0;
        for (uint32_t p : c) peak = std::max(peak, Brightness(p));
        int64_t ink = 0, mid = 0;
        for (uint32_t p : c) {
            const int b = Brightness(p);
            if (b * 5 <= peak) continue;
            ++ink;
            if (b * 5 < peak * 4) ++mid;
        }
        if (ink < size) continue;
        m.Ink += ink;
        m.Mid += mid;
        ++m.Cells;
    }
    return m;
}

// Hue in degrees and saturation 0..1 of a pixel.
std::pair<double, double> HueAndSaturation(uint32_t pixel) {
    const double r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), range = high - low;
    if (high == 0 || range == 0) return {0, 0};
    double hue = high == r ? std::fmod((g - b) / range + 6, 6) : high == g ? (b - r) / range + 2 : (r - g) / range + 4;
    return {hue * 60, range / high};
}

double HueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

class Look : public ::testing::Test {
protected:
    void SetUp() override {
        ClearStore();
        MovePointer(0, 0);
        PumpFor(100);
        // Copies, not blends: every cell on the screen is a glyph of a strip as it was made.
        WriteSetting(L"Settings", L"Alpha", L"False");
    }

    // Runs the saver full screen until `enough` cells of `size` pixels show ink; the screen then.
    static Screenshot RainOnScreen(int size, size_t enough) {
        SaverProcess saver(L"/s");
        EXPECT_TRUE(saver.WaitForFullScreenWindow());
        Screenshot shot;
        WaitFor(
            [&]() -> HWND {
                shot = CaptureScreen();
                return InkedCells(shot, size).size() >= enough ? GetDesktopWindow() : nullptr;
            },
            kReachWithinMs);
        PressKey(VK_SPACE);
        EXPECT_EQ(saver.WaitForExit(kReachWithinMs), std::optional<DWORD>(0));
        return shot;
    }
};

// Every glyph cell of an atlas, normal and highlighted.
std::set<Cell> AtlasCells() {
    std::set<Cell> cells;
    for (int resource : {IDR_ATLAS_NORMAL, IDR_ATLAS_HILIGHT}) {
        PictureBox atlas(DecodeImageResource(resource, "atlas"));
        Screenshot s = CaptureDC(atlas.DC(), 800, 128);
        for (int code = 32; code <= 222; ++code) cells.insert(CellAt(s, (code + 1) % 50 * 16, (code + 1) / 50 * 16, 16));
    }
    return cells;
}

TEST_F(Look, TheDefaultsAt16PixelsDrawTheAtlasesOwnCells) {
    WriteSetting(L"Settings", L"LetterColor", L"");
    WriteSetting(L"Settings", L"OwnLetters", L"");
    const Screenshot screen = RainOnScreen(16, 60);
    const std::set<Cell> atlas = AtlasCells();
    const std::vector<Cell> shown = InkedCells(screen, 16);
    const auto copies = std::count_if(shown.begin(), shown.end(), [&](const Cell& c) { return atlas.count(c) > 0; });
    EXPECT_EQ(static_cast<size_t>(copies), shown.size()) << "every glyph on the screen is an atlas cell, byte for byte";
}

TEST_F(Look, AColourShowsAsItsHueAndNoGreenIsLeft) {
    constexpr uint32_t kColour = 0x3080FF;  // a blue
    WriteSetting(L"Settings", L"LetterColor", L"#3080FF");
    const Screenshot screen = RainOnScreen(16, 60);
    const double hue = HueAndSaturation(kColour).first;
    int64_t ink = 0, inHue = 0, green = 0;
    for (uint32_t p : screen.Pixels) {
        if (Brightness(p) < 48) continue;
        ++ink;
        const auto [h, saturation] = HueAndSaturation(p);
        if (saturation < 0.15) continue;  // near white: the highlight's brightest strokes
        if (HueDistance(h, hue) <= 20) ++inHue;
        if (HueDistance(h, 120) <= 40 && saturation > 0.3) ++green;
    }
    ASSERT_GT(ink, 1000);
    EXPECT_GT(static_cast<double>(inHue) / static_cast<double>(ink), 0.8) << inHue << " of " << ink;
    EXPECT_EQ(green, 0) << "green pixels left";
}

// "0" is in the atlases, "Ж" is not: only their shapes show, normal or highlighted.
TEST_F(Look, OwnLettersShowOnlyTheirShapesTheAtlasesOnesAmongThem) {
    WriteSetting(L"Settings", L"OwnLetters", L"0\x0416");
    const Screenshot screen = RainOnScreen(16, 60);
    const std::set<Cell> atlas = AtlasCells();
    std::set<Cell> shapes;
    for (const Cell& c : InkedCells(screen, 16)) shapes.insert(c);
    EXPECT_LE(shapes.size(), 4u) << "two letters, normal and highlighted";
    const auto fromAtlas = std::count_if(shapes.begin(), shapes.end(), [&](const Cell& c) { return atlas.count(c) > 0; });
    EXPECT_GE(fromAtlas, 1) << "the 0 of the atlases";
    EXPECT_GE(static_cast<long>(shapes.size()) - fromAtlas, 1) << "the Zhe, drawn from a font";
}

// Glyph cells of 64 pixels are drawn from the fonts at that size: by the mid-tone measure at
// least as crisp as the atlases at their own 16 pixels, where the atlases stretched four times
// each way are soft.
TEST_F(Look, At64PixelsTheGlyphsAreAsCrispAsTheAtlasesAtTheirOwnSize) {
    const MidTone own = MeasureMidTone(RainOnScreen(16, 60), 16);
    WriteSetting(L"Settings", L"LetterWidth", L"64");
    WriteSetting(L"Settings", L"LetterHeight", L"64");
    const MidTone large = MeasureMidTone(RainOnScreen(64, 30), 64);
    std::printf("mid-tone share: %.3f over %d cells at 16 px, %.3f over %d cells at 64 px\n", own.Share(), own.Cells,
                large.Share(), large.Cells);
    ASSERT_GT(own.Cells, 30);
    ASSERT_GT(large.Cells, 15);
    EXPECT_LE(large.Share(), own.Share());
    EXPECT_LE(large.Share(), 0.5);
}

}  // namespace
}  // namespace zarnek::testing
