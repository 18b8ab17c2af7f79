#pragma once
// A drawing surface whose pixels lie in memory: the program's own, or those of an image shared
// with the X server. Same-size glyph draws between such surfaces go through their composer; a
// stretched copy is averaged over the source area each destination pixel covers, as GDI's
// HALFTONE stretch smooths. Every context drawn from or onto is a PixelSurface's.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "surface/DrawSurface.h"
#include "surface/SurfaceComposer.h"

namespace zarnek {

class PixelSurface final : public DrawSurface {
public:
    // Pixels of its own, w x h, black.
    PixelSurface(std::shared_ptr<SurfaceComposer> composer, int32_t w, int32_t h);
    // Pixels that `owner` keeps alive as long as the surface.
    PixelSurface(std::shared_ptr<SurfaceComposer> composer, PixelView pixels, std::shared_ptr<const void> owner);
    ~PixelSurface() override;
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    DCHandle DC() const override { return const_cast<PixelSurface*>(this); }
    // Every waiting draw carried out first.
    const PixelView& Pixels() const;
    bool EnableAlphaBlending = false;

    void Clear();
    // Copies (SRCCOPY, the only raster operation the rain uses) and blends; a surface drawn onto
    // itself or with an empty or mirrored size draws nothing, as the rain makes no such draw.
    void DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD, DCHandle hSrcDC,
                       int32_t xSrc, int32_t ySrc, int32_t WidSrc, int32_t HeiSrc, uint32_t dwRop,
                       uint8_t Alpha) override;
    void DrawGlyphs(const GlyphDraw* draws, size_t count, int32_t WidSrc, int32_t HeiSrc) override;
    void BeginFrame() override { composer_->BeginFrame(); }
    void EndFrame() override { composer_->EndFrame(); }
    void DrawInBands(size_t bands, ParallelFor run) override { composer_->DrawInBands(bands, std::move(run)); }
    // Whoever keeps the pixels alive, as given; null for pixels of its own.
    const std::shared_ptr<const void>& Owner() const { return owner_; }
    // What was drawn since the last call, as few rectangles.
    std::vector<PixelRect> TakeChanged() { return composer_->TakeChanged(DC()); }

private:
    std::shared_ptr<SurfaceComposer> composer_;
    std::vector<uint32_t> own_;
    std::shared_ptr<const void> owner_;
    PixelView pixels_;
};

// The w x h area of `src` at (xs, ys) stretched onto the wd x hd area of `dst` at (xd, yd): each
// destination pixel is the mean of the source area it covers, every source pixel weighed by the
// part of it inside that area, rounded to nearest. Source coordinates outside `src` take its edge
// pixels; destination pixels outside `dst` are not written. Returns what changed.
PixelRect StretchPixels(const PixelView& dst, int32_t xd, int32_t yd, int32_t wd, int32_t hd, const PixelView& src,
                        int32_t xs, int32_t ys, int32_t ws, int32_t hs);

}  // namespace zarnek
