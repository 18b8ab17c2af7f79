#pragma once
// Glyph copies and constant-opacity blends carried out on the pixels of two 32-bit surfaces,
// byte for byte as GDI's same-size SRCCOPY BitBlt and AlphaBlend (no per-pixel alpha) leave them.

#include <cstdint>

namespace zarnek {

// Top-down 32-bit pixels, blue in the lowest byte; Stride counts pixels from one row to the next.
struct PixelView {
    uint32_t* Bits = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Stride = 0;
};

// Right and Bottom are exclusive; empty when Left >= Right or Top >= Bottom.
struct PixelRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty() const { return Left >= Right || Top >= Bottom; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The destination pixels that a w x h draw from (xs, ys) of src to (xd, yd) of dst writes when,
// as in a BitBlt, only pixels whose destination and source both lie inside their surfaces move.
PixelRect CopyTarget(const PixelView& dst, int32_t xd, int32_t yd, int32_t w, int32_t h, const PixelView& src,
                     int32_t xs, int32_t ys);

// As a same-size SRCCOPY BitBlt: the returned rectangle is what changed.
PixelRect CopyPixels(const PixelView& dst, int32_t xd, int32_t yd, int32_t w, int32_t h, const PixelView& src,
                     int32_t xs, int32_t ys);

// As AlphaBlend with constant opacity `alpha`: every byte becomes
// (src x alpha + dst x (255 - alpha) + 127) / 255, clipped to the destination. Like AlphaBlend
// it draws nothing unless the whole source rectangle lies inside the source.
PixelRect BlendPixels(const PixelView& dst, int32_t xd, int32_t yd, int32_t w, int32_t h, const PixelView& src,
                      int32_t xs, int32_t ys, uint8_t alpha);

// The same copy and blend of a w x h cell that lies inside both surfaces, from row to row of
// each by its stride: nothing to clip.
void CopyCell(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h);
void BlendCell(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h,
               uint8_t alpha);

// True when the whole w x h source rectangle at (xs, ys) lies inside src.
bool SourceInside(const PixelView& src, int32_t xs, int32_t ys, int32_t w, int32_t h);

}  // namespace zarnek
