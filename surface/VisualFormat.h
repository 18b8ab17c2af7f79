#pragma once
// How a TrueColor visual lays out a pixel, and the conversion of the back buffer's pixels
// (0x00RRGGBB in 32 bits, the processor's byte order) into that layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "surface/PixelComposer.h"

namespace zarnek {

class VisualFormat {
public:
    // Nothing when the program does not draw in this layout: a mask that is not one run of 1 to
    // 16 bits, masks that overlap or pass the depth, or pixels of other than 16, 24 or 32 bits.
    static std::optional<VisualFormat> Of(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int depth,
                                          int bitsPerPixel);

    // The back buffer's pixels are already the visual's (24-bit colour in 32-bit pixels).
    bool TakesBackBuffer() const { return takesBackBuffer_; }
    int BytesPerPixel() const { return bytes_; }
    // The visual's pixel of a 0x00RRGGBB colour. A channel of fewer than 8 bits keeps its top
    // bits; one of more repeats its 8 bits from the top, so that 255 is the brightest.
    uint32_t Pixel(uint32_t rgb) const;
    // `area` of `from` into the same place of `to`, whose rows are `stride` bytes apart.
    void Convert(const PixelView& from, const PixelRect& area, uint8_t* to, size_t stride) const;

private:
    // How a channel's 8 bits become the visual's: ((c << Up | c >> Fill) >> Down) << At. Uniform
    // shifts, so that the compiler runs a row's pixels side by side.
    struct Channel {
        uint32_t Up = 0, Fill = 8, Down = 0, At = 0;
    };
    VisualFormat() = default;
    std::array<Channel, 3> channels_{};  // red, green, blue
    uint32_t opaque_ = 0;  // the bits of a 32-bit visual that no colour uses: its alpha
    int bytes_ = 4;
    bool takesBackBuffer_ = false;
};

}  // namespace zarnek
