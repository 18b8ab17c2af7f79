#include "surface/SurfaceComposer.h"

#include <algorithm>

namespace zarnek {

void SurfaceComposer::Attach(DCHandle dc, PixelView pixels) {
    Detach(dc);
    members_.push_back({dc, pixels});
}

void SurfaceComposer::Detach(DCHandle dc) {
    std::erase_if(members_, [dc](const Member& m) { return m.dc == dc; });
}

const PixelView* SurfaceComposer::Find(DCHandle dc) const {
    for (const Member& m : members_)
        if (m.dc == dc) return &m.pixels;
    return nullptr;
}

bool SurfaceComposer::Pair(DCHandle dst, DCHandle src, int32_t w, int32_t h, const PixelView*& d,
                           const PixelView*& s) const {
    if (w <= 0 || h <= 0 || dst == src) return false;
    d = Find(dst);
    s = Find(src);
    return d && s;
}

bool SurfaceComposer::Copy(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                           int32_t ys) {
    const PixelView *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    CopyPixels(*d, xd, yd, w, h, *s, xs, ys);
    return true;
}

bool SurfaceComposer::Blend(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                            int32_t ys, uint8_t alpha) {
    const PixelView *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    BlendPixels(*d, xd, yd, w, h, *s, xs, ys, alpha);
    return true;
}

}  // namespace zarnek
