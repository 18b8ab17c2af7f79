#include "surface/SurfaceComposer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarnek {

void SurfaceComposer::Attach(DCHandle dc, PixelView pixels) {
    Detach(dc);
    members_.push_back({dc, pixels, ChangedArea(pixels.Width, pixels.Height)});
}

void SurfaceComposer::Detach(DCHandle dc) {
    Settle();  // waiting draws name members by their place
    std::erase_if(members_, [dc](const Member& m) { return m.dc == dc; });
    cellWid_ = 0;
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
    Draw(d, s, xd, yd, w, h, xs, ys, true, 255);
    return true;
}

bool SurfaceComposer::Blend(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                            int32_t ys, uint8_t alpha) {
    Member *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    Draw(d, s, xd, yd, w, h, xs, ys, false, alpha);
    return true;
}

size_t SurfaceComposer::Glyphs(DCHandle dst, const GlyphDraw* draws, size_t count, int32_t w, int32_t h,
                               bool blending) {
    Member* d = Find(dst);
    if (!d || w <= 0 || h <= 0) return 0;
    DCHandle lastDC = nullptr;  // the draws of a frame come from two strips: seldom a new search
    const Member* s = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const GlyphDraw& g = draws[i];
        if (g.WidD != w || g.HeiD != h || g.hSrcDC == dst) return i;
        if (g.hSrcDC != lastDC || !s) {
            s = Find(g.hSrcDC);
            lastDC = g.hSrcDC;
            if (!s) return i;
        }
        const bool copy = !blending || g.Alpha == 255;
        Draw(d, s, g.XD, g.YD, w, h, g.xSrc, g.ySrc, copy, copy ? 255 : g.Alpha);
    }
    return count;
}

void SurfaceComposer::Draw(Member* d, const Member* s, int32_t xd, int32_t yd, int32_t w, int32_t h, int32_t xs,
                           int32_t ys, bool copy, uint8_t alpha) {
    if (framing_ && Defer(d, s, xd, yd, w, h, xs, ys, copy, alpha)) return;
    Settle();
    d->changed.Mark(copy ? CopyPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys)
                         : BlendPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys, alpha));
}

void SurfaceComposer::StartGrid(size_t target, int32_t w, int32_t h) {
    const PixelView& p = members_[target].pixels;
    target_ = target;
    const int32_t columns = (p.Width + w - 1) / w, lines = (p.Height + h - 1) / h;
    if (cellWid_ == w && cellHei_ == h && columns_ == columns && lines_.size() == static_cast<size_t>(lines)) return;
    cellWid_ = w;
    cellHei_ = h;
    columns_ = columns;
    // The cells of the target and the glyph cells of every source: no table is larger than a surface.
    int32_t width = 0, height = 0;
    for (const Member& m : members_) {
        width = std::max(width, m.pixels.Width);
        height = std::max(height, m.pixels.Height);
    }
    auto cellsOf = [](std::vector<int32_t>& table, int32_t length, int32_t cell) {
        table.assign(static_cast<size_t>(length), -1);
        for (size_t i = 0; i < table.size(); i += static_cast<size_t>(cell)) table[i] = static_cast<int32_t>(i) / cell;
    };
    cellsOf(xCell_, width, w);
    cellsOf(yCell_, height, h);
    lines_.assign(static_cast<size_t>(lines), {});
    stages_.assign(static_cast<size_t>(lines), {});
    columnState_.assign(static_cast<size_t>(columns), 0);
    round_ = 0;
}

bool SurfaceComposer::Defer(const Member* d, const Member* s, int32_t xd, int32_t yd, int32_t w, int32_t h,
                            int32_t xs, int32_t ys, bool copy, uint8_t alpha) {
    const size_t target = static_cast<size_t>(d - members_.data());
    const size_t source = static_cast<size_t>(s - members_.data());
    if (source > 255) return false;
    if (target != target_ || w != cellWid_ || h != cellHei_) {
        if (waiting_) return false;  // drawn now, after what waits
        StartGrid(target, w, h);
    }
    if (columns_ > 65536) return false;  // a column must fit an entry
    const auto at = [](const std::vector<int32_t>& table, int32_t v) {
        return v >= 0 && static_cast<size_t>(v) < table.size() ? table[static_cast<size_t>(v)] : -1;
    };
    const int32_t column = xd < d->pixels.Width ? at(xCell_, xd) : -1;
    const int32_t line = yd < d->pixels.Height ? at(yCell_, yd) : -1;
    const int32_t glyphColumn = at(xCell_, xs), glyphRow = at(yCell_, ys);
    if (column < 0 || line < 0 || glyphColumn < 0 || glyphColumn > 255 || glyphRow < 0 || glyphRow > 255)
        return false;
    if (waitingCount_ == kMaxWaiting) Settle();

    const Kind kind = !copy ? kBlend : SourceInside(s->pixels, xs, ys, w, h) ? kCover : kCopy;
    Push(static_cast<size_t>(line), {static_cast<uint16_t>(column), static_cast<uint8_t>(source),
                                     static_cast<uint8_t>(glyphColumn), static_cast<uint8_t>(glyphRow), alpha, kind});
    ++waitingCount_;
    waiting_ = true;
    return true;
}

void SurfaceComposer::Push(size_t index, const Entry& entry) {
    Line& line = lines_[index];
    Stage& stage = stages_[index];
    stage.entries[line.staged] = entry;
    if (++line.staged < kStaged) return;
    line.staged = 0;
    if (line.blocks.empty() || line.fill == kBlockEntries) {
        if (usedBlocks_ == blocks_.size()) blocks_.push_back(std::make_unique<Block>());
        line.blocks.push_back(static_cast<uint32_t>(usedBlocks_++));
        line.fill = 0;
    }
    Entry* to = blocks_[line.blocks.back()]->entries + line.fill;
    line.fill += kStaged;
#if defined(__SSE2__)
    const __m128i* from = reinterpret_cast<const __m128i*>(stage.entries);
    for (int i = 0; i < 4; ++i) _mm_stream_si128(reinterpret_cast<__m128i*>(to) + i, _mm_load_si128(from + i));
#else
    std::memcpy(to, stage.entries, sizeof stage.entries);
#endif
}

void SurfaceComposer::RunLine(int32_t line, std::vector<Entry>& entries) {
    if (round_ >= UINT32_MAX / 2 - 1) {
        std::fill(columnState_.begin(), columnState_.end(), 0);
        round_ = 0;
    }
    ++round_;
    const uint32_t seen = 2 * round_, covered = seen + 1;
    // Walking back: whatever comes before a cover in its cell would be overwritten.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        uint32_t& state = columnState_[e->column];
        if (state == covered)
            e->kind = kHidden;
        else
            state = e->kind == kCover ? covered : seen;
    }

    Member& target = members_[target_];
    const PixelView& t = target.pixels;
    const int32_t w = cellWid_, h = cellHei_, y = line * h;
    const bool wholeLine = y + h <= t.Height;
    uint32_t* row = t.Bits + static_cast<std::ptrdiff_t>(y) * t.Stride;
    for (const Entry& e : entries) {
        if (e.kind == kHidden) continue;
        const PixelView& s = members_[e.source].pixels;
        const int32_t x = e.column * w, xs = e.glyphColumn * w, ys = e.glyphRow * h;
        if (wholeLine && x + w <= t.Width && SourceInside(s, xs, ys, w, h)) {
            const uint32_t* glyph = s.Bits + static_cast<std::ptrdiff_t>(ys) * s.Stride + xs;
            if (e.kind == kBlend)
                BlendCell(row + x, t.Stride, glyph, s.Stride, w, h, e.alpha);
            else
                CopyCell(row + x, t.Stride, glyph, s.Stride, w, h);
        } else if (e.kind == kBlend) {
            BlendPixels(t, x, y, w, h, s, xs, ys, e.alpha);
        } else {
            CopyPixels(t, x, y, w, h, s, xs, ys);
        }
    }
    entries.clear();

    // The cells drawn on, as runs along the line.
    for (int32_t c = 0; c < columns_;) {
        if (columnState_[static_cast<size_t>(c)] < seen) {
            ++c;
            continue;
        }
        const int32_t first = c;
        while (c < columns_ && columnState_[static_cast<size_t>(c)] >= seen) ++c;
        target.changed.Mark({first * w, y, c * w, y + h});
    }
}

void SurfaceComposer::Settle() {
    if (!waiting_) return;
    waiting_ = false;
    waitingCount_ = 0;
#if defined(__SSE2__)
    _mm_sfence();  // the blocks were written past the cache
#endif
    for (size_t index = 0; index < lines_.size(); ++index) {
        Line& line = lines_[index];
        if (line.blocks.empty() && !line.staged) continue;
        lineEntries_.clear();
        for (size_t b = 0; b < line.blocks.size(); ++b) {
            const Entry* from = blocks_[line.blocks[b]]->entries;
            lineEntries_.insert(lineEntries_.end(), from, from + (b + 1 < line.blocks.size() ? kBlockEntries : line.fill));
        }
        lineEntries_.insert(lineEntries_.end(), stages_[index].entries, stages_[index].entries + line.staged);
        line.blocks.clear();
        line.fill = line.staged = 0;
        RunLine(static_cast<int32_t>(index), lineEntries_);
    }
    usedBlocks_ = 0;
}

void SurfaceComposer::EndFrame() {
    Settle();
    framing_ = false;
}

void SurfaceComposer::MarkChanged(DCHandle dc, const PixelRect& r) {
    if (Member* m = Find(dc)) m->changed.Mark(r);
}

std::vector<PixelRect> SurfaceComposer::TakeChanged(DCHandle dc) {
    Settle();
    Member* m = Find(dc);
    return m ? m->changed.Take() : std::vector<PixelRect>{};
}

void ComposeGlyphs(SurfaceComposer& composer, DrawSurface& surface, bool blending, const GlyphDraw* draws,
                   size_t count, int32_t w, int32_t h) {
    while (count) {
        const size_t done = composer.Glyphs(surface.DC(), draws, count, w, h, blending);
        draws += done;
        count -= done;
        if (!count) return;
        surface.DrawPictureDC(surface.DC(), draws->XD, draws->YD, draws->WidD, draws->HeiD, draws->hSrcDC,
                              draws->xSrc, draws->ySrc, w, h, kSrcCopy, draws->Alpha);
        ++draws;
        --count;
    }
}

}  // namespace zarnek
