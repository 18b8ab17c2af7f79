#pragma once
// What the rain needs of a drawing surface, with no Windows header: the glyph cells copy and
// blend through this, the GDI surface implements it and tests record it.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zarnek {

using DCHandle = void*;  // an HDC on Windows

inline constexpr uint32_t kSrcCopy = 0x00CC0020;

// Runs task(0) .. task(count - 1), perhaps side by side, and returns when all are done; raises what
// a task raised.
using ParallelFor = std::function<void(size_t count, const std::function<void(size_t)>& task)>;

// One glyph drawn by the walk of the glyph cells: the glyph at (xSrc, ySrc) of the strip behind
// hSrcDC, copied (Alpha 255) or blended onto the surface at (XD, YD).
struct GlyphDraw {
    int32_t XD, YD, WidD, HeiD, xSrc, ySrc;
    DCHandle hSrcDC;
    uint8_t Alpha;
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    virtual DCHandle DC() const = 0;
    virtual void DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD,
                               DCHandle hSrcDC, int32_t xSrc, int32_t ySrc, int32_t WidSrc,
                               int32_t HeiSrc, uint32_t dwRop, uint8_t Alpha) = 0;
    // A frame's draws lie between these two: a surface may hold them back until its end.
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    // A surface that draws a frame's waiting draws line by line may run them in up to `bands`
    // bands of lines side by side through `run`, with the same pixels as in one.
    virtual void DrawInBands(size_t bands, ParallelFor run) { (void)bands, (void)run; }
    // Glyph draws onto this surface in order, each taking WidSrc x HeiSrc of its strip: the same
    // as one source-copy DrawPictureDC each. A surface that can do them faster together may.
    virtual void DrawGlyphs(const GlyphDraw* draws, size_t count, int32_t WidSrc, int32_t HeiSrc) {
        for (const GlyphDraw* d = draws; d != draws + count; ++d)
            DrawPictureDC(DC(), d->XD, d->YD, d->WidD, d->HeiD, d->hSrcDC, d->xSrc, d->ySrc, WidSrc, HeiSrc,
                          kSrcCopy, d->Alpha);
    }
};

}  // namespace zarnek
