// The look of the glyphs: the letter colour, the codes that own letters and message letters take,
// the rain's choice among own letters, and the glyphs drawn from fonts by the pictures' recipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Fakes.h"
#include "RainRun.h"
#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "common/Settings.h"
#include "model/Letter.h"
#include "saver/GlyphRecipe.h"
#include "saver/Scene.h"

namespace zarnek {
namespace {

using testing::ConstantRandom;
using testing::ScriptedRandom;

uint32_t PixelOf(Rgb c) { return uint32_t{c.R} << 16 | uint32_t{c.G} << 8 | c.B; }
Rgb RgbOf(uint32_t p) { return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)}; }
bool Near(Rgb a, Rgb b, int within) {
    return std::abs(a.R - b.R) <= within && std::abs(a.G - b.G) <= within && std::abs(a.B - b.B) <= within;
}

TEST(LetterColoring, MapsThePicturesGreenToTheColourAndTheHighlightTowardWhite) {
    const Rgb amber = *ParseRgb("#FFB000");
    const Rgb paleAmber = LetterColoring::HilightOf(amber);
    struct Case {
        Rgb colour;
        uint32_t picture;
        bool hilight;
        Rgb expected;
    };
    const Case cases[] = {
        {amber, 0, false, {0, 0, 0}},                                // black stays black
        {amber, 0, true, {0, 0, 0}},
        {amber, PixelOf(kPictureNormal), false, amber},              // the pictures' green at full coverage
        {amber, PixelOf(kPictureHilight), true, paleAmber},
        {amber, PixelOf({15, 70, 17}), false, {128, 88, 0}},         // half the brightness
        {amber, PixelOf({36, 152, 40}), false, amber},               // JPEG's ringing past full
        {amber, PixelOf({72, 125, 72}), true, {128, 106, 57}},
        {*ParseRgb("#000000"), PixelOf(kPictureNormal), false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const LetterColoring coloring(c.colour);
        EXPECT_TRUE(Near(RgbOf(coloring.Map(c.picture, c.hilight)), c.expected, 1))
            << std::hex << c.picture << " hilight " << c.hilight << " gave " << coloring.Map(c.picture, c.hilight);
    }
    // Toward white: every channel of the highlight at least the normal's, the dimmest raised most.
    EXPECT_GE(paleAmber.R, amber.R);
    EXPECT_GT(paleAmber.B, amber.B + 100);
    // The pictures' own green makes a highlight near their pale green.
    EXPECT_TRUE(Near(LetterColoring::HilightOf(kPictureNormal), kPictureHilight, 6));
    // A strip is mapped in place, its stride kept.
    uint32_t pixels[2 * 3] = {PixelOf(kPictureNormal), 0, 0x123456, PixelOf(kPictureNormal), 0, 0x123456};
    LetterColoring(amber).Apply({pixels, 2, 2, 3}, false);
    EXPECT_EQ(pixels[0], PixelOf(amber));
    EXPECT_EQ(pixels[2], 0x123456u) << "beyond the width";
    EXPECT_EQ(pixels[3], PixelOf(amber));
}

TEST(ParseRgb, TakesHashAndSixHexDigitsOnly) {
    EXPECT_EQ(ParseRgb("#a0B1c2"), (Rgb{0xA0, 0xB1, 0xC2}));
    for (const char* bad : {"", "#", "a0b1c2", "#a0b1c", "#a0b1c2d", "#g0b1c2", " #a0b1c2", "#a0 1c2"})
        EXPECT_FALSE(ParseRgb(bad)) << bad;
    for (const NamedLetterColor& n : kNamedLetterColors)
        EXPECT_TRUE(n.Text.empty() ? n.Name == "green" : ParseRgb(n.Text).has_value()) << n.Name;
    EXPECT_EQ(RgbText({0xA0, 0x0B, 0xFF}), "#A00BFF");
}

// Own letters first, then message letters; the pictures' characters keep their codes.
TEST(GlyphCodes, OwnAndMessageLettersTakeFreeCodesThePicturesKeepTheirs) {
    const GlyphCodes codes("01Жｱ01ア", {"", "Жy ア", "é"});
    EXPECT_EQ(codes.OwnCodes(), std::string("01\x00\xB1\x01", 5)) << "repeats dropped, ｱ at 0xB1";
    EXPECT_EQ(codes.Coded(std::string_view("Жy ア")), std::string("\x00y \x01", 4)) << "one code a letter";
    EXPECT_EQ(codes.Coded(std::string_view("é")), std::string("\x02", 1));
    EXPECT_EQ(codes.CharacterAt(0), U'Ж');
    EXPECT_EQ(codes.CharacterAt(2), U'é');
    EXPECT_EQ(codes.CharacterAt('0'), U'0');
    EXPECT_EQ(codes.CharacterAt(0xB1), U'ｱ');
    EXPECT_EQ(codes.CharacterAt(3), 0u) << "a free code nobody took";
    EXPECT_EQ(codes.FontCodes(), (std::vector<std::pair<uint8_t, char32_t>>{{0, U'Ж'}, {1, U'ア'}, {2, U'é'}}));
    const MessageListType coded = codes.Coded(MessageListType{"", "Жy ア", "é"});
    EXPECT_EQ(coded.size(), 3u);
    EXPECT_EQ(coded[1], std::string_view("\x00y \x01", 4));

    // ASCII messages stay as they are; a broken byte is one letter of its own.
    const MessageListType ascii{"", "WAKE UP", "follow"};
    EXPECT_EQ(GlyphCodes("", ascii).Coded(ascii), ascii);
    EXPECT_TRUE(GlyphCodes("", ascii).FontCodes().empty());
    const GlyphCodes broken("", {"", "a\xFF" "b"});
    EXPECT_EQ(broken.Coded(std::string_view("a\xFF" "b")), std::string("a\x00" "b", 3));
    EXPECT_EQ(broken.CharacterAt(0), U'\uFFFD');
}

TEST(GlyphCodes, MoreCharactersThanFreeCodesIsAConversionErrorNamingTheLimit) {
    std::u32string own;
    for (char32_t c = 0x4E00; own.size() < kFreeGlyphCodes - 1; ++c) own += c;
    EXPECT_NO_THROW(GlyphCodes(EncodeUtf8(own), {"", "ascii only", "\xE6\x97\xA5"}));  // one more fits
    try {
        GlyphCodes(EncodeUtf8(own), {"", "\xE6\x97\xA5\xE6\x9C\xAC"});  // two more do not
        ADD_FAILURE() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.Key(), "OwnLetters");
        EXPECT_EQ(e.Text(), EncodeUtf8(own));
        EXPECT_NE(e.Expected().find("103"), std::string::npos) << e.Expected();
    }
    for (const char* bad : {"a\nb", "\x7F", "\xC3", "\xED\xA0\x80"}) EXPECT_THROW(GlyphCodes(bad, {}), ConversionError) << bad;
}

TEST(GlyphCodes, DecodesUtf8AsEveryCharacterOnce) {
    EXPECT_EQ(DecodeUtf8("aé漢😀"), U"aé漢😀");
    EXPECT_EQ(EncodeUtf8(U"aé漢😀"), "aé漢😀");
    EXPECT_EQ(DecodeUtf8("\xC0\x80\xF5"), U"\uFFFD\uFFFD\uFFFD") << "overlong and out-of-range bytes";
}

// Every code the rain chooses, at a cell's start and at each flicker, is one of the own letters.
TEST(OwnLetters, TheRainChoosesOnlyThem) {
    const std::string own = GlyphCodes("Ж1ア", {}).OwnCodes();
    ScriptedRandom rnd;
    rnd.Push({0.0f, 0.5f, 0.999f});
    std::string picked;
    for (int i = 0; i < 3; ++i) picked += static_cast<char>(RandomCode(rnd, kAllGlyphKinds, own));
    EXPECT_EQ(picked, std::string("\x00" "1\x01", 3)) << "first, middle and last";
    rnd.Push({0.99f, 0.25f});
    EXPECT_EQ(FlickerCode(rnd, 50, kAllGlyphKinds, own), '1');

    // A whole scene, its glyph kinds set to digits only: own letters replace them.
    SaverSettingsRecord s;
    s.Character = 2;
    s.SukaRate = 30;
    s.ChangeSpeed = 0;
    s.OwnLetters = "Ж1ア";
    testing::SceneRun run(s, {}, {""}, 320, 240, 7, nullptr);
    ASSERT_TRUE(run.scene) << run.error;
    std::set<int> seen;
    for (uint32_t t = 0; t < 40; ++t) {
        ASSERT_TRUE(run.Frame(t * 100)) << run.error;
        for (const Letter& cell : run.scene->Collecter().LiveLetters()) seen.insert(cell.LetterToWriteAscii);
    }
    EXPECT_EQ(seen, (std::set<int>{0, '1', 1, Letter::BlankCode}));
}

// A stand-in rasteriser: an L (a bar down the left, a foot along the bottom) of the asked size,
// so that a mirrored glyph shows its bar on the right.
class LShapes : public GlyphRasterizer {
public:
    GlyphCoverage Rasterize(char32_t c, FontRole, double pixelSize) const override {
        asked.insert(c);
        const int32_t h = std::max(2, static_cast<int32_t>(pixelSize * 0.7)), w = h / 2 + 1;
        GlyphCoverage g{w, h, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) g.Levels[static_cast<size_t>(y) * w + x] = x < w / 3 || y >= h - h / 4 ? 255 : 0;
        return g;
    }
    mutable std::set<char32_t> asked;
};

TEST(GlyphRecipe, AFontDrawnStripHasInkInEveryCellMirroredWhereThePicturesMirror) {
    for (auto [width, height] : {std::pair{32, 32}, {64, 48}, {17, 16}, {16, 16}}) {
        for (bool hilight : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (hilight ? " highlight" : ""));
            std::vector<uint32_t> pixels(static_cast<size_t>(50 * width) * 8 * height, 0x00FF00FF);
            const PixelView strip{pixels.data(), 50 * width, 8 * height, 50 * width};
            auto cells = PictureCells();
            cells.emplace_back(0, U'Ж');
            LShapes fonts;
            DrawGlyphCells(strip, width, height, hilight, fonts, cells);
            for (const auto& [code, c] : cells) {
                const AtlasPosition at = AtlasOf(code, width, height);
                double ink = 0, weighted = 0;
                bool darkEdges = true;
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width; ++x) {
                        const uint32_t p = pixels[static_cast<size_t>(at.y + y) * strip.Stride + at.x + x];
                        const double level = (p >> 8 & 0xFF) / 255.0;
                        ink += level;
                        weighted += level * x;
                        if (x == 0 || x >= width * 14 / 16) darkEdges &= p == 0;
                        // In the pictures' own colour, at the pixel's coverage.
                        const Rgb full = hilight ? kPictureHilight : kPictureNormal;
                        const double coverage = (p >> 8 & 0xFF) / static_cast<double>(full.G);
                        EXPECT_NEAR(p >> 16, full.R * coverage, 1.0);
                        EXPECT_NEAR(p & 0xFF, full.B * coverage, 1.0);
                    }
                ASSERT_GT(ink, 0) << "code " << int{code};
                EXPECT_TRUE(darkEdges) << "code " << int{code};
                // The L's ink leans left; mirrored katakana lean right of the stroke area's middle.
                const double middle = width * 8 / 16.0 - 0.5;
                const bool kana = FontRoleOf(c) == FontRole::Kana;
                EXPECT_EQ(weighted / ink > middle, kana) << "code " << int{code};
            }
            EXPECT_TRUE(fonts.asked.count(U'Ж'));
        }
    }
}

}  // namespace
}  // namespace zarnek
