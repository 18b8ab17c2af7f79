#include "linux/AtlasGlyphs.h"

#include "linux/Atlases.h"
#include "surface/PixelSurface.h"

namespace zarnek {

AtlasGlyphs::AtlasGlyphs()
    : normal_(DecodeJpeg(kNormalAtlas, kNormalAtlasSize, "normal glyph picture")),
      hilight_(DecodeJpeg(kHilightAtlas, kHilightAtlasSize, "highlight glyph picture")) {}

void AtlasGlyphs::DrawStrip(DrawSurface& strip, int32_t width, int32_t height, bool hilight,
                            const std::shared_ptr<SurfaceComposer>& composer) const {
    const JpegImage& atlas = hilight ? hilight_ : normal_;
    PixelSurface picture(composer, {const_cast<uint32_t*>(atlas.Pixels.data()), atlas.Width, atlas.Height, atlas.Width},
                         nullptr);
    strip.DrawPictureDC(strip.DC(), 0, 0, width, height, picture.DC(), 0, 0, atlas.Width, atlas.Height, kSrcCopy, 255);
}

}  // namespace zarnek
