#include "surface/SurfaceComposer.h"

#include <algorithm>
#include <bit>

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
    if (framing_ && Defer(d, s, xd, yd, w, h, xs, ys, true, 255)) return true;
    Settle();
    d->changed.Mark(CopyPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys));
    return true;
}

bool SurfaceComposer::Blend(DCHandle dst, int32_t xd, int32_t yd, int32_t w, int32_t h, DCHandle src, int32_t xs,
                            int32_t ys, uint8_t alpha) {
    Member *d, *s;
    if (!Pair(dst, src, w, h, d, s)) return false;
    if (framing_ && Defer(d, s, xd, yd, w, h, xs, ys, false, alpha)) return true;
    Settle();
    d->changed.Mark(BlendPixels(d->pixels, xd, yd, w, h, s->pixels, xs, ys, alpha));
    return true;
}

void SurfaceComposer::StartGrid(size_t target, int32_t w, int32_t h) {
    const PixelView& p = members_[target].pixels;
    target_ = target;
    if (cellWid_ == w && cellHei_ == h && columns_ == (p.Width + w - 1) / w && lines_ == (p.Height + h - 1) / h)
        return;
    cellWid_ = w;
    cellHei_ = h;
    columns_ = (p.Width + w - 1) / w;
    lines_ = (p.Height + h - 1) / h;
    // Positions of the target and of glyph cells in a source (at most 256 cells each way).
    auto cellsOf = [](std::vector<int32_t>& table, int32_t length, int32_t cell) {
        table.assign(static_cast<size_t>(std::max(length, 256 * cell)), -1);
        for (size_t i = 0; i < table.size(); i += static_cast<size_t>(cell)) table[i] = static_cast<int32_t>(i) / cell;
    };
    cellsOf(xCell_, p.Width, w);
    cellsOf(yCell_, p.Height, h);
    const size_t count = static_cast<size_t>(columns_) * static_cast<size_t>(lines_);
    cells_.assign(count, Cell{});
    waitingCells_.assign((count + 63) / 64, 0);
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
    const auto at = [](const std::vector<int32_t>& table, int32_t v) {
        return v >= 0 && static_cast<size_t>(v) < table.size() ? table[static_cast<size_t>(v)] : -1;
    };
    const int32_t column = xd < d->pixels.Width ? at(xCell_, xd) : -1;
    const int32_t line = yd < d->pixels.Height ? at(yCell_, yd) : -1;
    const int32_t glyphColumn = at(xCell_, xs), glyphRow = at(yCell_, ys);
    if (column < 0 || line < 0 || glyphColumn < 0 || glyphColumn > 255 || glyphRow < 0 || glyphRow > 255)
        return false;

    const size_t index = static_cast<size_t>(line) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    Cell& cell = cells_[index];
    const Entry entry{static_cast<uint8_t>(source), static_cast<uint8_t>(glyphColumn), static_cast<uint8_t>(glyphRow),
                      alpha, copy};
    // A copy of a whole glyph writes every pixel of the cell: nothing drawn there before shows.
    if (copy && SourceInside(s->pixels, xs, ys, w, h)) {
        cell.count = 0;
    } else if (cell.count == Cell::kSize) {
        Run(index);
    }
    cell.entries[cell.count++] = entry;
    waitingCells_[index / 64] |= uint64_t{1} << (index % 64);
    waiting_ = true;
    return true;
}

void SurfaceComposer::Run(size_t index) {
    Cell& cell = cells_[index];
    Member& target = members_[target_];
    const int32_t x = static_cast<int32_t>(index % static_cast<size_t>(columns_)) * cellWid_;
    const int32_t y = static_cast<int32_t>(index / static_cast<size_t>(columns_)) * cellHei_;
    for (uint32_t i = 0; i < cell.count; ++i) {
        const Entry& e = cell.entries[i];
        const PixelView& source = members_[e.source].pixels;
        const int32_t xs = e.column * cellWid_, ys = e.row * cellHei_;
        if (e.copy)
            CopyPixels(target.pixels, x, y, cellWid_, cellHei_, source, xs, ys);
        else
            BlendPixels(target.pixels, x, y, cellWid_, cellHei_, source, xs, ys, e.alpha);
    }
    if (cell.count) target.changed.Mark({x, y, x + cellWid_, y + cellHei_});
    cell.count = 0;
}

void SurfaceComposer::Settle() {
    if (!waiting_) return;
    waiting_ = false;
    // Line after line: each cell's pixels are near the last one's.
    for (size_t word = 0; word < waitingCells_.size(); ++word) {
        for (uint64_t bits = waitingCells_[word]; bits; bits &= bits - 1)
            Run(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
        waitingCells_[word] = 0;
    }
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

}  // namespace zarnek
