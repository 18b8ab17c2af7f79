#pragma once
// The surfaces whose pixels the program draws on itself: a copy or a constant-opacity blend
// between two of them runs on their pixels instead of going through GDI, with the same result.
// It also keeps what changed on each of them since it was last shown.

#include <cstdint>
#include <vector>

#include "surface/ChangedArea.h"
#include "surface/DrawSurface.h"
#include "surface/PixelComposer.h"

namespace zarnek {

class SurfaceComposer {
public:
    // The surface drawn on through `dc` keeps these pixels until it is detached.
    void Attach(DCHandle dc, PixelView pixels);
    void Detach(DCHandle dc);

    // Same-size draws between two distinct attached surfaces run here and return true. Anything
    // else (an unknown context, one surface drawn onto itself, an empty or mirrored size) draws
    // nothing and returns false, so that the caller hands it to GDI.
    bool Copy(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs, int32_t ys);
    bool Blend(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs, int32_t ys,
               uint8_t alpha);

    // Draws that went to GDI report here what they changed; an unknown context is ignored.
    void MarkChanged(DCHandle dc, const PixelRect& r);
    // What changed on the surface since the last call, as few rectangles.
    std::vector<PixelRect> TakeChanged(DCHandle dc);

private:
    struct Member {
        DCHandle dc;
        PixelView pixels;
        ChangedArea changed;
    };
    Member* Find(DCHandle dc);
    bool Pair(DCHandle dst, DCHandle src, int32_t w, int32_t h, Member*& d, Member*& s);

    std::vector<Member> members_;
};

}  // namespace zarnek
