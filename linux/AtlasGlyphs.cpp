/*
 * Draws one glyph strip of 50 by 8 cells. Without fonts, the decoded atlas is stretched onto the
 * strip and the codes in FontCodes are drawn over it. When DrawnFromFonts allows the cell size and
 * both picture fonts exist, the strip is cleared and every cell, PictureCells included, is drawn
 * from fonts. A colour is applied last. The FontRasterizer is made at most once, on first need,
 * even when several threads draw strips.
 */
#include "linux/AtlasGlyphs.h"

#include <algorithm>
#include <stdexcept>

#include "linux/Atlases.h"
#include "surface/PixelSurface.h"

namespace zarnek {

AtlasGlyphs::AtlasGlyphs(GlyphCodes codes, std::optional<Rgb> colour)
    : normal_(DecodeJpeg(kNormalAtlas, kNormalAtlasSize, "normal glyph picture")),
      hilight_(DecodeJpeg(kHilightAtlas, kHilightAtlasSize, "highlight glyph picture")),
      codes_(std::move(codes)),
      colour_(colour) {}

const FontRasterizer& AtlasGlyphs::Fonts() const {
    std::call_once(fontsFound_, [this] { fonts_ = std::make_unique<FontRasterizer>(); });
    return *fonts_;
}

void AtlasGlyphs::DrawStrip(DrawSurface& strip, int32_t width, int32_t height, bool hilight,
                            const std::shared_ptr<SurfaceComposer>& composer) const {
    // A 1600 x 512 strip has cells of 32 x 64.
    const int32_t cellWidth = width / 50, cellHeight = height / 8;
    const bool fromFonts = DrawnFromFonts(cellWidth, cellHeight) && Fonts().HasPictureFonts();
    std::vector<std::pair<uint8_t, char32_t>> cells = codes_.FontCodes();
    if (!fromFonts) {
        const JpegImage& atlas = hilight ? hilight_ : normal_;
        PixelSurface picture(composer,
                             {const_cast<uint32_t*>(atlas.Pixels.data()), atlas.Width, atlas.Height, atlas.Width}, nullptr);
        strip.DrawPictureDC(strip.DC(), 0, 0, width, height, picture.DC(), 0, 0, atlas.Width, atlas.Height, kSrcCopy,
                            255);
        if (cells.empty() && !colour_) return;  // the pictures as they are
    } else {
        const std::vector<std::pair<uint8_t, char32_t>> pictures = PictureCells();
        cells.insert(cells.end(), pictures.begin(), pictures.end());
    }
    // The font drawing and the colouring write the pixels directly, so any other surface kind is
    // refused with logic_error.
    auto* pixels = dynamic_cast<PixelSurface*>(&strip);
    if (!pixels) throw std::logic_error("a Linux glyph strip is a PixelSurface");
    const PixelView& view = pixels->Pixels();
    if (fromFonts) {
        for (int32_t y = 0; y < view.Height; ++y) std::fill_n(view.Bits + static_cast<ptrdiff_t>(y) * view.Stride, view.Width, 0u);
    }
    if (!cells.empty()) DrawGlyphCells(view, cellWidth, cellHeight, hilight, Fonts(), cells);
    if (colour_) LetterColoring(*colour_).Apply(view, hilight);
}

}  // namespace zarnek
