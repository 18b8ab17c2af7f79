#pragma once
// How the glyph strips get the user's look: glyphs drawn from fonts at a cell's size as
// tools/make_assets.py draws the pictures (placement in the cell, mirrored katakana, the
// highlight's widening), and the pictures' green turned into the letter colour. Both run once,
// when a scene's strips are made; a platform only rasterises characters.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/LetterColors.h"
#include "surface/PixelComposer.h"

namespace zarnek {

// The pictures' colours at full coverage (tools/make_assets.py's NORMAL and HILIGHT).
inline constexpr Rgb kPictureNormal{30, 140, 35}, kPictureHilight{145, 250, 145};

// The pictures' pixels (0x00RRGGBB) in another colour. A pixel's brightness (its brightest channel
// against the pictures' own colour at full coverage) is kept: the normal glyph takes the colour at
// that brightness, the highlight the colour mixed toward white as pale green is the pictures'
// green mixed toward white; black stays black.
class LetterColoring {
public:
    explicit LetterColoring(Rgb colour);
    // The highlight's colour at full coverage: the colour brightened as the pictures' highlight is
    // (at most to a channel of 255), then mixed toward white.
    static Rgb HilightOf(Rgb colour);
    uint32_t Map(uint32_t pixel, bool hilight) const {
        const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        const uint32_t brightest = r > g ? (r > b ? r : b) : (g > b ? g : b);
        return (hilight ? hilight_ : normal_)[brightest];
    }
    // Every pixel of `pixels` mapped.
    void Apply(const PixelView& pixels, bool hilight) const;

private:
    uint32_t normal_[256], hilight_[256];
};

enum class FontRole {
    Latin,  // DejaVu Sans Condensed Bold: letters, digits, symbols, and every character the pictures lack
    Kana,   // IPAGothic: the half-width katakana
};
// The role whose font draws `c`: Kana for the half-width katakana, Latin for the rest.
FontRole FontRoleOf(char32_t c);

// A character's coverage as a rasteriser draws it.
struct GlyphCoverage {
    int32_t Width = 0, Height = 0;
    int32_t Top = 0;               // pixels from the baseline up to the top of the first row
    std::vector<uint8_t> Levels;   // Width x Height, rows top down: 0 no ink .. 255 full
};

// What a platform gives: one character drawn in grey levels from the role's font at `pixelSize`
// pixels to the em, or for a character that font lacks from the system's fallback (a character
// no font has: the font's missing glyph). Called on the set-up's surface thread.
class GlyphRasterizer {
public:
    virtual ~GlyphRasterizer() = default;
    virtual GlyphCoverage Rasterize(char32_t c, FontRole role, double pixelSize) const = 0;
};

// Draws `cells` (code, character) onto `strip`, whose cells are `width` x `height` at AtlasOf's
// places, in the pictures' own normal or highlight colour; each cell is cleared first. Raises
// std::bad_alloc for cells too large to draw.
void DrawGlyphCells(const PixelView& strip, int32_t width, int32_t height, bool hilight,
                    const GlyphRasterizer& fonts, const std::vector<std::pair<uint8_t, char32_t>>& cells);

// The codes that the pictures hold, with their characters: every glyph drawn from fonts where a
// cell is larger than the pictures' 16 x 16.
std::vector<std::pair<uint8_t, char32_t>> PictureCells();

// Whether glyphs of this size are drawn from fonts rather than stretched from the pictures.
constexpr bool DrawnFromFonts(int32_t width, int32_t height) { return width > 16 || height > 16; }

}  // namespace zarnek
