// Glyphs drawn from the carried atlas fonts with GDI, and from the fonts the system links to a
// character they lack: ink where a character has it, the same bytes every time, no crash for any
// character or size.

#include <gtest/gtest.h>

#include "Harness.h"

#include <cmath>
#include <string>

#include "windows/GdiGlyphRaster.h"
#include "windows/WideText.h"

namespace zarnek::testing {
namespace {

int64_t Ink(const GlyphCoverage& g) {
    int64_t sum = 0;
    for (uint8_t v : g.Levels) sum += v;
    return sum;
}

bool SameGlyph(const GlyphCoverage& a, const GlyphCoverage& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Top == b.Top && a.Levels == b.Levels;
}

TEST(GlyphRaster, TheCarriedFontsHoldEveryAtlasCharacterUnderTheirOwnNames) {
    CarriedGlyphFonts fonts;
    ASSERT_TRUE(fonts.Loaded());
    UniqueDC dc(CreateCompatibleDC(nullptr));
    struct Face {
        const wchar_t* name;
        LONG weight;
        std::wstring characters;
    };
    std::wstring latin, kana;
    for (wchar_t c = 0x21; c < 0x7F; ++c) latin += c;
    for (wchar_t c = 0xFF66; c <= 0xFF9F; ++c) kana += c;
    for (const Face& face : {Face{CarriedGlyphFonts::kLatinFace, FW_BOLD, latin},
                             Face{CarriedGlyphFonts::kKanaFace, FW_NORMAL, kana}}) {
        SCOPED_TRACE(Narrow(face.name));
        LOGFONTW lf{};
        lf.lfHeight = -64;
        lf.lfWeight = face.weight;
        wcscpy(lf.lfFaceName, face.name);
        UniqueFont font(CreateFontIndirectW(&lf));
        SelectObject(dc.get(), font.get());
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(dc.get(), LF_FACESIZE, chosen);
        EXPECT_STREQ(chosen, face.name);
        std::vector<WORD> glyphs(face.characters.size());
        GetGlyphIndicesW(dc.get(), face.characters.c_str(), static_cast<int>(face.characters.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        for (size_t i = 0; i < glyphs.size(); ++i)
            EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << static_cast<int>(face.characters[i])
                                         << ": run tools/make_assets.py";
        SelectObject(dc.get(), GetStockObject(SYSTEM_FONT));
    }
}

TEST(GlyphRaster, DrawsInkTheSameEveryTimeAndSizesWithTheEm) {
    CarriedGlyphFonts fonts;
    ASSERT_TRUE(fonts.Loaded());
    GdiGlyphRaster first, second;
    struct Case {
        char32_t character;
        FontRole face;
    };
    for (Case c : {Case{U'A', FontRole::Latin}, Case{U'7', FontRole::Latin}, Case{U'\uFF71', FontRole::Kana}}) {
        SCOPED_TRACE(static_cast<int>(c.character));
        const GlyphCoverage small = first.Rasterize(c.character, c.face, 16), large = first.Rasterize(c.character, c.face, 64);
        EXPECT_GT(Ink(small), 0);
        EXPECT_GT(Ink(large), 8 * Ink(small)) << "four times the em, some sixteen times the ink";
        EXPECT_GE(large.Height, 3 * small.Height);
        EXPECT_GT(large.Top, 0) << "above the baseline";
        EXPECT_TRUE(SameGlyph(large, second.Rasterize(c.character, c.face, 64))) << "deterministic";
    }
    EXPECT_EQ(Ink(first.Rasterize(U' ', FontRole::Latin, 64)), 0) << "the blank has no ink";
}

// Characters the atlases lack take the font the system links to them, never the carried fonts'
// missing glyph; a character no font has, or an em out of range, draws a defined glyph or none.
TEST(GlyphRaster, CharactersTheCarriedFontsLackComeFromLinkedFonts) {
    CarriedGlyphFonts fonts;
    ASSERT_TRUE(fonts.Loaded());
    GdiGlyphRaster raster;
    const GlyphCoverage missing = raster.Rasterize(U'\u0FFF', FontRole::Latin, 64);  // unassigned
    for (char32_t c : {U'\u0416', U'\u96E8', U'\u30A2', U'\u03A9'}) {  // Cyrillic, a kanji, full-width kana, Greek
        SCOPED_TRACE(static_cast<int>(c));
        const GlyphCoverage drawn = raster.Rasterize(c, FontRole::Latin, 64);
        EXPECT_GT(Ink(drawn), 0);
        EXPECT_FALSE(SameGlyph(drawn, missing)) << "a linked font's glyph, not the missing one";
    }
    for (char32_t c : {U'\U0001F600', U'\U0010FFFD', char32_t{0}})
        (void)raster.Rasterize(c, FontRole::Kana, 48);  // whatever GDI makes of them: no crash
    for (double pixels : {0.0, -5.0, GdiGlyphRaster::kMaxPixels + 1.0, std::nan("")})
        EXPECT_EQ(raster.Rasterize(U'A', FontRole::Latin, pixels).Levels.size(), 0u) << pixels;
}

}  // namespace
}  // namespace zarnek::testing
