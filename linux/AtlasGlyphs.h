#pragma once
// The glyphs every Linux host draws: the two atlases embedded in the program, decoded.

#include <memory>

#include "linux/JpegImage.h"
#include "saver/SurfaceRecipe.h"

namespace zarnek {

// The embedded atlases, decoded; an atlas joins a scene's composer only while it is copied or
// stretched onto its strip. Raises JpegError.
class AtlasGlyphs final : public GlyphSource {
public:
    AtlasGlyphs();
    void DrawStrip(DrawSurface& strip, int32_t width, int32_t height, bool hilight,
                   const std::shared_ptr<SurfaceComposer>& composer) const override;

private:
    JpegImage normal_, hilight_;
};

}  // namespace zarnek
