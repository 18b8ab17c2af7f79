// The back buffer's 0x00RRGGBB pixels in the layouts of TrueColor visuals: each channel cut to
// its bits or repeated from the top, at its place, a 32-bit visual's spare bits opaque.

#include "surface/VisualFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zarnek {
namespace {

// Each row gives a TrueColor visual's masks, depth and bits per pixel, and the pixels it must make
// of two colours. For 5-6-5, 0xFF8040 keeps the top 5, 6 and 5 bits of FF, 80 and 40, which gives
// 11111 100000 01000, that is 0xFC08.
TEST(VisualFormat, ConvertsIntoEachLayout) {
    struct Row {
        const char* what;
        uint32_t red, green, blue;
        int depth, bitsPerPixel;
        bool takesBackBuffer;
        uint32_t orange, grey;  // the visual's pixels of 0xFF8040 and 0x123456
    };
    // In the 30-bit rows each 8-bit channel is repeated from its top to 10 bits, so 0x80 becomes
    // 0x202 and 0x40 becomes 0x101. Only the row whose layout is the back buffer's own 0x00RRGGBB
    // in 32 bits takes it as it is.
    const Row rows[] = {
        {"5-6-5", 0xF800, 0x7E0, 0x1F, 16, 16, false, 0xFC08, 0x11AA},
        {"30 bits, red high", 0x3FF00000, 0xFFC00, 0x3FF, 30, 32, false, 0x3FF80901, 0x04834159},
        {"30 bits, blue high", 0x3FF, 0xFFC00, 0x3FF00000, 30, 32, false, 0x10180BFF, 0x15934048},
        {"32 with alpha", 0xFF0000, 0xFF00, 0xFF, 32, 32, false, 0xFFFF8040, 0xFF123456},
        {"24 in 32", 0xFF0000, 0xFF00, 0xFF, 24, 32, true, 0xFF8040, 0x123456},
        {"24 in 24", 0xFF0000, 0xFF00, 0xFF, 24, 24, false, 0xFF8040, 0x123456},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto format = VisualFormat::Of(row.red, row.green, row.blue, row.depth, row.bitsPerPixel);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->TakesBackBuffer(), row.takesBackBuffer);
        EXPECT_EQ(format->BytesPerPixel(), row.bitsPerPixel / 8);
        EXPECT_EQ(format->Pixel(0xFF8040), row.orange);
        EXPECT_EQ(format->Pixel(0x123456), row.grey);
        // Masking with the three channel masks leaves out the spare bits, which the 32-bit alpha
        // row sets.
        EXPECT_EQ(format->Pixel(0xFFFFFF) & (row.red | row.green | row.blue), row.red | row.green | row.blue)
            << "white is every colour bit";

        // The area's pixels land where they are, in rows of the given stride; nothing else is written.
        const uint32_t source[] = {0, 0xFF8040, 0x123456, 0xFFFFFF, 0x123456, 0xFF8040};
        const PixelView view{const_cast<uint32_t*>(source), 3, 2, 3};
        // Four spare bytes end each output row, so a write past the third pixel, or an ignored
        // stride, shows up in the 0xAA fill.
        const size_t bytes = static_cast<size_t>(format->BytesPerPixel()), stride = 3 * bytes + 4;
        std::vector<uint8_t> out(2 * stride, 0xAA);
        // The rectangle covers columns 1 and 2 of both rows, so column 0 must keep its fill.
        format->Convert(view, PixelRect{1, 0, 3, 2}, out.data(), stride);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, &out[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytes], bytes);
                const uint32_t kept = x == 0 ? 0xAAAAAAAAu : format->Pixel(source[y * 3 + x]);
                // For 2- and 3-byte pixels only the low bytes read back are compared, so the
                // expected value is cut to the same width.
                EXPECT_EQ(pixel, kept & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1)) << x << "," << y;
            }
        EXPECT_EQ(out[3 * bytes], 0xAA) << "past the row";
    }
}

TEST(VisualFormat, RefusesLayoutsItDoesNotDraw) {
    struct Row {
        const char* what;
        uint32_t red, green, blue;
        int depth, bitsPerPixel;
    };
    const Row rows[] = {
        {"a mask in two runs", 0xF0F000, 0xFF00, 0xFF, 24, 32},
        {"overlapping masks", 0xFF0000, 0xFFF00, 0xFF, 24, 32},
        {"a mask past the depth", 0xFF0000, 0xFF00, 0xFF, 16, 16},
        {"a channel of 17 bits", 0x1FFFF, 0x3E0000, 0x7C00000, 32, 32},
        {"8 bits a pixel", 0xE0, 0x1C, 0x3, 8, 8},
        {"no colour", 0, 0xFF00, 0xFF, 24, 32},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(VisualFormat::Of(row.red, row.green, row.blue, row.depth, row.bitsPerPixel)) << row.what;
}

}  // namespace
}  // namespace zarnek
