#include "surface/SurfaceComposer.h"

#include <algorithm>

namespace zarnek {

void SurfaceComposer::Attach(DCHandle dc, PixelView pixels) {
    Detach(dc);
    members_.push_back({dc, pixels, ChangedArea(pixels.Width, pixels.Height)});
}

void SurfaceComposer::Detach(DCHandle dc) {
    std::erase_if(members_, [dc](const Member& m) { return m.dc == dc; });
}

SurfaceComposer::Member* SurfaceComposer::Find(DCHandle dc) {
    for (Member& m : members_)
        if (m.dc == dc) return &m;
    return nullptr;
}

bool SurfaceComposer::Pair(DCHandle dst, DCHandle src, int32_t w, int32_t h, Member*& d, Member*& s) {
    if (w <= 0 || h <= 0 || dst == src) return false;
    d = Find(dst);
    s = Find(src);
    return d && s;
}

bool SurfaceComposer::Copy(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                           int32_t ys) {
    Member *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    d->changed.Mark(CopyPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys));
    return true;
}

bool SurfaceComposer::Blend(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                            int32_t ys, uint8_t alpha) {
    Member *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    d->changed.Mark(BlendPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys, alpha));
    return true;
}

void SurfaceComposer::MarkChanged(DCHandle dc, const PixelRect& r) {
    if (Member* m = Find(dc)) m->changed.Mark(r);
}

std::vector<PixelRect> SurfaceComposer::TakeChanged(DCHandle dc) {
    Member* m = Find(dc);
    return m ? m->changed.Take() : std::vector<PixelRect>{};
}

}  // namespace zarnek
