/*
 * Checks the scene arithmetic against worked numbers and the errors it must raise: the stream
 * count a screen holds, the buffer cut to whole cells and centred, the grid and strip sizes, and
 * the character set built from a class mask. Each test is a table of inputs and expected results,
 * so a changed formula fails with the inputs of the case it broke.
 */
#include "saver/SceneMath.h"

#include <gtest/gtest.h>

#include <tuple>

#include "common/Numeric.h"

namespace zarnek {
namespace {

// Destroy and upper side alone move the index for the same 1024 x 768 screen; volume 0 gives 0
// even with both set, and volume 1000 at 1920 x 1080 reaches 92160.
TEST(SceneMath, StreamCountWorkedExamples) {
    struct Case { double W, H; int32_t lw, lh; double volume; bool destroy, upper; int32_t index; };
    for (auto c : {Case{1024, 768, 16, 16, 1, false, false, 35},
                   Case{1024, 768, 16, 16, 1, true, false, 38},
                   Case{1024, 768, 16, 16, 1, true, true, 210},
                   Case{1024, 768, 16, 16, 1, false, true, 35},
                   Case{1035, 750, 16, 16, 1, false, false, 34},
                   Case{1024, 768, 16, 16, 0, true, true, 0},
                   Case{1920, 1080, 16, 16, 1000, false, false, 92160}})
        EXPECT_EQ(MaxRowIndexFor(c.W, c.H, c.lw, c.lh, c.volume, c.destroy, c.upper), c.index)
            << c.W << "x" << c.H << " destroy " << c.destroy << " upper " << c.upper;
}

// Each bad input has its own error type: a zero width divides by zero, a negative height or volume
// is a subscript error, a huge volume overflows, and a 4 x 4 grid on 3840 x 2160 at volume 1000
// fails allocation instead.
TEST(SceneMath, StreamCountErrors) {
    EXPECT_THROW(MaxRowIndexFor(1024, 768, 0, 16, 1, false, false), DivisionByZeroError);
    EXPECT_THROW(MaxRowIndexFor(1024, 768, 16, -3, 1, false, false), SubscriptError);
    EXPECT_THROW(MaxRowIndexFor(1024, 768, 16, 16, -1, false, false), SubscriptError);
    EXPECT_THROW(MaxRowIndexFor(1024, 768, 16, 16, 1e30, false, false), OverflowError);
    EXPECT_THROW(MaxRowIndexFor(1024, 768, 16, 16, 1e8, true, true), OverflowError);
    EXPECT_THROW(MaxRowIndexFor(3840, 2160, 4, 4, 1000, false, false), std::bad_alloc);
}

// The length is cut to whole cells: 1024 at width 10 is 102 cells, 1020; at width -3, 1024 / -3
// truncates to -341, and -341 × -3 gives 1023.
TEST(SceneMath, BufferIsWholeCellsAndCentred) {
    EXPECT_EQ(BufferLength(1024, 10), 1020);
    EXPECT_EQ(BufferLength(768, 12), 768);
    EXPECT_EQ(BufferLength(1035, 16), 1024);
    EXPECT_EQ(BufferLength(1024, -3), 1023);
    EXPECT_THROW(BufferLength(1024, 0), DivisionByZeroError);
    // The offset is half the leftover, halves rounded to even: 5 gives 2, 7 gives 4, 3 gives 2, 1
    // gives 0.
    for (auto [remainder, offset] : {std::pair{5, 2}, {7, 4}, {3, 2}, {1, 0}, {0, 0}})
        EXPECT_EQ(CentringOffset(1000 + remainder, 1000), offset) << remainder;
}

TEST(SceneMath, GeometryOfBufferGridAndStrips) {
    struct Case { double W, H; int32_t lw, lh; SceneGeometry g; };
    // In every row the strip is 50 cells wide and 8 high (500 = 50 × 10, 96 = 8 × 12), and 1035 x
    // 750 drops its leftover to 1024 x 736.
    for (auto c : {Case{1024, 768, 10, 12, {1020, 768, 102, 64, 500, 96}},
                   Case{1024, 768, 16, 16, {1024, 768, 64, 48, 800, 128}},
                   Case{152, 112, 4, 4, {152, 112, 38, 28, 200, 32}},
                   Case{1035, 750, 16, 16, {1024, 736, 64, 46, 800, 128}}}) {
        SceneGeometry g = SceneGeometryFor(c.W, c.H, c.lw, c.lh);
        EXPECT_EQ(std::tie(g.BuffWid, g.BuffHei, g.ColumnCount, g.LineCount, g.StripWid, g.StripHei),
                  std::tie(c.g.BuffWid, c.g.BuffHei, c.g.ColumnCount, c.g.LineCount, c.g.StripWid, c.g.StripHei))
            << c.W << "x" << c.H << " " << c.lw << "x" << c.lh;
    }
    EXPECT_THROW(SceneGeometryFor(1024, 768, 0, 16), DivisionByZeroError);
    // A height of 2^29 fails as overflow, not as a division.
    EXPECT_THROW(SceneGeometryFor(1024, 768, 16, 1 << 29), OverflowError);
}

TEST(SceneMath, CharacterSetFromTheMask) {
    // Bit 1 gives the 52 letters, 2 the ten digits, 4 a block of 56 high bytes and 8 the 22
    // punctuation marks; mask 15 takes all four, 140 characters.
    EXPECT_EQ(MakeCharacters(1), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::string six = MakeCharacters(6);
    ASSERT_EQ(six.size(), 66u);
    EXPECT_EQ(six.substr(0, 10), "0123456789");
    EXPECT_EQ(static_cast<unsigned char>(six[10]), 166);
    EXPECT_EQ(static_cast<unsigned char>(six.back()), 221);
    std::string nine = MakeCharacters(9);
    ASSERT_EQ(nine.size(), 74u);
    EXPECT_EQ(nine.substr(52), "!\"#$%&'()*+,-./:;<=>?@");
    EXPECT_EQ(MakeCharacters(15).size(), 140u);
    EXPECT_EQ(MakeCharacters(0), "");
    EXPECT_EQ(MakeCharacters(16), "") << "bits above the four classes are ignored";
    EXPECT_EQ(MakeCharacters(17), MakeCharacters(1));
}

}  // namespace
}  // namespace zarnek
