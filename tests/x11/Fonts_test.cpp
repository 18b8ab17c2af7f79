// The Linux glyph source's fonts, without a server: the pictures' own fonts found under their
// exact names or not at all, every kind of character drawn (a character no font has as the
// font's missing glyph), and the strips of large cells inked in every cell.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "common/GlyphCodes.h"
#include "linux/AtlasGlyphs.h"
#include "linux/FontRasterizer.h"
#include "model/Letter.h"
#include "surface/PixelSurface.h"

namespace zarnek {
namespace {

struct Ink {
    long pixels = 0;
    int32_t height = 0;
};
Ink InkOf(const GlyphCoverage& g) {
    Ink ink;
    int32_t top = g.Height, bottom = -1;
    for (int32_t y = 0; y < g.Height; ++y)
        for (int32_t x = 0; x < g.Width; ++x)
            if (g.Levels[static_cast<size_t>(y) * g.Width + x] > 64) {
                ++ink.pixels;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ink.height = bottom >= top ? bottom - top + 1 : 0;
    return ink;
}

TEST(FontRasterizer, DrawsEveryKindOfCharacter) {
    const FontRasterizer fonts;
    ASSERT_TRUE(fonts.HasPictureFonts()) << "fonts-dejavu-core and fonts-ipafont-gothic are installed";
    // DejaVu's capitals stand 0.729 of the em high.
    const Ink a = InkOf(fonts.Rasterize(U'A', FontRole::Latin, 100));
    EXPECT_NEAR(a.height, 73, 2);
    EXPECT_GT(fonts.Rasterize(U'A', FontRole::Latin, 100).Top, 70) << "the height above the baseline";
    struct Case {
        char32_t c;
        FontRole role;
        const char* what;
    };
    for (const Case& c : {Case{U'ｱ', FontRole::Kana, "half-width katakana"}, Case{U'Ж', FontRole::Latin, "Cyrillic"},
                          Case{U'漢', FontRole::Latin, "a kanji, from the fallback"},
                          Case{U'ア', FontRole::Latin, "full-width katakana"},
                          Case{U'\U0001F600', FontRole::Latin, "an emoji, in any font or as a missing glyph"},
                          Case{U'\U0010FFFD', FontRole::Latin, "a character no font has: the missing glyph"}})
        EXPECT_GT(InkOf(fonts.Rasterize(c.c, c.role, 64)).pixels, 40) << c.what;
    EXPECT_EQ(InkOf(fonts.Rasterize(U' ', FontRole::Latin, 64)).pixels, 0);
    for (double size : {0.0, -5.0, 1e9}) EXPECT_EQ(InkOf(fonts.Rasterize(U'A', FontRole::Latin, size)).pixels, 0) << size;
}

// Where fontconfig knows no font, nothing stands in for the pictures' fonts, and nothing is drawn.
TEST(FontRasterizer, WithoutTheFontsHasNoneOfThem) {
    const std::string config = ::testing::TempDir() + "zarnek_nofonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const FontRasterizer fonts;
    unsetenv("FONTCONFIG_FILE");
    EXPECT_FALSE(fonts.HasPictureFonts());
    EXPECT_EQ(InkOf(fonts.Rasterize(U'A', FontRole::Latin, 64)).pixels, 0);
    std::remove(config.c_str());
}

// 64-pixel strips drawn from the fonts: every glyph the pictures hold and every own letter inked.
TEST(AtlasGlyphs, LargeCellsHaveInkInEveryCell) {
    const GlyphCodes codes("Ж漢\U0010FFFD", {});
    const AtlasGlyphs glyphs(codes, {});
    auto composer = std::make_shared<SurfaceComposer>();
    for (bool hilight : {false, true}) {
        PixelSurface strip(composer, 50 * 64, 8 * 64);
        glyphs.DrawStrip(strip, 50 * 64, 8 * 64, hilight, composer);
        auto cells = PictureCells();
        for (const auto& cell : codes.FontCodes()) cells.push_back(cell);
        for (const auto& [code, c] : cells) {
            const AtlasPosition at = AtlasOf(code, 64, 64);
            long ink = 0;
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x)
                    ink += (strip.Pixels().Bits[(at.y + y) * strip.Pixels().Stride + at.x + x] >> 8 & 0xFF) > 64;
            EXPECT_GT(ink, 20) << "code " << int{code} << (hilight ? " highlighted" : "");
        }
    }
}

}  // namespace
}  // namespace zarnek
