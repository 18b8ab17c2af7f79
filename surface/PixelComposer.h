#pragma once
// Glyph copies and constant-opacity blends carried out on the pixels of two 32-bit surfaces,
// byte for byte as GDI's same-size SRCCOPY BitBlt and AlphaBlend (no per-pixel alpha) leave them.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes: v / 255 as the high half of v x 0x8081, shifted by 7,
// exact for every v below 2^16.
struct BlendLanes {
    __m128i zero = _mm_setzero_si128(), a, r, half = _mm_set1_epi16(127);
    __m128i inverse = _mm_set1_epi16(static_cast<short>(0x8081));
    explicit BlendLanes(uint32_t alpha)
        : a(_mm_set1_epi16(static_cast<short>(alpha))), r(_mm_set1_epi16(static_cast<short>(255 - alpha))) {}
    __m128i Lanes(__m128i s, __m128i d) const {
        __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, r)), half);
        return _mm_srli_epi16(_mm_mulhi_epu16(v, inverse), 7);
    }
    void Four(uint8_t* dst, const uint8_t* src) const {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        __m128i lo = Lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = Lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
    }
};
#endif

// BlendCell of any width.
void BlendCellRows(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h,
                   uint8_t alpha);

// The same copy and blend of a w x h cell that lies inside both surfaces, from row to row of
// each by its stride: nothing to clip. Inline, as loops over a frame's cells call them.
inline void CopyCell(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h) {
    // The glyph cells of the densest rain are 4 pixels wide: one 16-byte move a row.
    if (w == 4) {
        for (int32_t y = 0; y < h; ++y, dst += dstStride, src += srcStride) std::memcpy(dst, src, 16);
        return;
    }
    const size_t bytes = static_cast<size_t>(w) * 4;
    for (int32_t y = 0; y < h; ++y, dst += dstStride, src += srcStride) std::memcpy(dst, src, bytes);
}
inline void BlendCell(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h,
                      uint8_t alpha) {
#if defined(__SSE2__)
    if (w == 4) {
        const BlendLanes lanes(alpha);
        for (int32_t y = 0; y < h; ++y, dst += dstStride, src += srcStride)
            lanes.Four(reinterpret_cast<uint8_t*>(dst), reinterpret_cast<const uint8_t*>(src));
        return;
    }
#endif
    BlendCellRows(dst, dstStride, src, srcStride, w, h, alpha);
}

// True when the whole w x h source rectangle at (xs, ys) lies inside src.
bool SourceInside(const PixelView& src, int32_t xs, int32_t ys, int32_t w, int32_t h);

}  // namespace zarnek
