#pragma once
// What the rain needs of a drawing surface, with no Windows header: the glyph cells copy and
// blend through this, the GDI surface implements it and tests record it.

#include <cstdint>

namespace zarnek {

using DCHandle = void*;  // an HDC on Windows

inline constexpr uint32_t kSrcCopy = 0x00CC0020;

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    virtual DCHandle DC() const = 0;
    virtual void DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD,
                               DCHandle hSrcDC, int32_t xSrc, int32_t ySrc, int32_t WidSrc,
                               int32_t HeiSrc, uint32_t dwRop, uint8_t Alpha) = 0;
};

}  // namespace zarnek
