/*
 * Draws a short text into a 32-bit pixel buffer from a built-in 5 x 7 dot font, each dot scaled to
 * a square of pixels, white dots in a black box at the lower left. FpsLine formats the rate that
 * DrawFpsText draws. DrawFpsText visits each pixel of the clipped box and maps it back to a glyph
 * row and column.
 */
#include "wayland/FpsText.h"

#include <algorithm>
#include <cstdio>

namespace zarnek {
namespace {

constexpr int32_t kColumns = 5, kRows = 7;
constexpr int32_t kAdvance = kColumns + 1;  // a blank column between characters
constexpr int32_t kPadding = 1;             // the box's black edge around the text
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

// Five dots a row, the leftmost in bit 4.
struct Glyph {
    char Character;
    uint8_t Rows[kRows];
};
// A character not listed here, space included, makes RowsOf return null and is drawn as a blank
// cell.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

const uint8_t* RowsOf(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.Character == c) return g.Rows;
    return nullptr;
}

}  // namespace

std::string FpsLine(double perSecond) {
    char text[32];
    // %5.1f pads the rate to five characters, so 12.3 becomes "FPS:  12.3", ten characters in all.
    std::snprintf(text, sizeof text, "FPS: %5.1f", std::clamp(perSecond, 0.0, 99999.0));
    return text;
}

PixelRect DrawFpsText(const PixelView& pixels, std::string_view text, int32_t dot, int32_t margin) {
    dot = std::clamp(dot, 1, 64);
    margin = std::clamp(margin, 0, 1 << 16);
    // Each character takes six columns, less the blank after the last one, plus the black edge on
    // both sides. For "FPS:  12.3" at dot 2 that is (60 - 1 + 2) * 2 = 122 pixels wide and (7 + 2)
    // * 2 = 18 high.
    const int64_t boxW = (static_cast<int64_t>(text.size()) * kAdvance - 1 + 2 * kPadding) * dot;
    const int64_t boxH = int64_t{kRows + 2 * kPadding} * dot;
    const int64_t left = margin, top = int64_t{pixels.Height} - margin - boxH;
    const PixelRect box{static_cast<int32_t>(std::clamp<int64_t>(left, 0, pixels.Width)),
                        static_cast<int32_t>(std::clamp<int64_t>(top, 0, pixels.Height)),
                        static_cast<int32_t>(std::clamp<int64_t>(left + boxW, 0, pixels.Width)),
                        static_cast<int32_t>(std::clamp<int64_t>(top + boxH, 0, pixels.Height))};
    if (box.Empty() || !pixels.Bits) return {};
    for (int32_t y = box.Top; y < box.Bottom; ++y) {
        uint32_t* line = pixels.Bits + static_cast<int64_t>(y) * pixels.Stride;
        // Rows and columns are counted from the unclipped top and left, so a box cut off by the
        // edges still shows the right part of each glyph. Rows outside 0..6 are the black edge.
        const int64_t row = (y - top) / dot - kPadding;
        for (int32_t x = box.Left; x < box.Right; ++x) {
            const int64_t column = (x - left) / dot - kPadding;
            bool on = false;
            if (row >= 0 && row < kRows && column >= 0) {
                // A remainder of 5 is the blank column between characters.
                const int64_t index = column / kAdvance, within = column % kAdvance;
                if (index < static_cast<int64_t>(text.size()) && within < kColumns)
                    if (const uint8_t* rows = RowsOf(text[static_cast<size_t>(index)]))
                        on = rows[row] >> (kColumns - 1 - within) & 1;
            }
            line[x] = on ? kWhite : kBlack;
        }
    }
    return box;
}

}  // namespace zarnek
