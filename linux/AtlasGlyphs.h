#pragma once
// The glyphs every Linux host draws: the two atlases embedded in the program, decoded, and the
// user's look (glyph codes, colour) drawn with fonts where the atlases cannot serve.

#include <memory>
#include <mutex>
#include <optional>

#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "linux/FontRasterizer.h"
#include "linux/JpegImage.h"
#include "saver/SurfaceRecipe.h"

namespace zarnek {

// The embedded atlases, decoded; an atlas joins a scene's composer only while it is copied or
// stretched onto its strip. Cells larger than 16 x 16 draw every glyph from the pictures' own
// fonts where both are installed; the codes that own letters and message letters took are drawn
// from fonts at any size; a colour maps the strips last. The fonts are looked for when a strip
// first needs them. Raises JpegError.
class AtlasGlyphs final : public GlyphSource {
public:
    explicit AtlasGlyphs(GlyphCodes codes = {}, std::optional<Rgb> colour = {});
    // Strips made by the host's surface maker: PixelSurfaces, whose pixels the look is drawn on.
    void DrawStrip(DrawSurface& strip, int32_t width, int32_t height, bool hilight,
                   const std::shared_ptr<SurfaceComposer>& composer) const override;

private:
    const FontRasterizer& Fonts() const;

    JpegImage normal_, hilight_;
    GlyphCodes codes_;
    std::optional<Rgb> colour_;
    mutable std::once_flag fontsFound_;
    mutable std::unique_ptr<FontRasterizer> fonts_;
};

}  // namespace zarnek
