#include "surface/ChangedArea.h"

#include <algorithm>

namespace zarnek {

ChangedArea::ChangedArea(int32_t width, int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      columns_((width_ + kTile - 1) / kTile),
      rows_((height_ + kTile - 1) / kTile),
      tiles_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_)) {}

void ChangedArea::Mark(const PixelRect& r) {
    const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int32_t right = std::min(r.Right, width_), bottom = std::min(r.Bottom, height_);
    if (left >= right || top >= bottom) return;
    const int32_t r0 = top / kTile, r1 = (bottom - 1) / kTile;
    for (int32_t c = left / kTile; c <= (right - 1) / kTile; ++c) {
        uint8_t* column = tiles_.data() + static_cast<size_t>(c) * static_cast<size_t>(rows_);
        std::fill(column + r0, column + r1 + 1, uint8_t{1});
    }
    any_ = true;
}

void ChangedArea::MarkAll() { Mark({0, 0, width_, height_}); }

std::vector<PixelRect> ChangedArea::Take() {
    std::vector<PixelRect> out;
    if (!any_) return out;
    struct Run {
        int32_t first, last;  // rows of tiles, inclusive
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> previous, runs;
    size_t open = 0;  // the first rectangle that the previous column left open
    for (int32_t c = 0; c < columns_; ++c) {
        uint8_t* column = tiles_.data() + static_cast<size_t>(c) * static_cast<size_t>(rows_);
        runs.clear();
        for (int32_t r = 0; r < rows_; ++r) {
            if (!column[r]) continue;
            if (!runs.empty() && runs.back().last == r - 1)
                runs.back().last = r;
            else
                runs.push_back({r, r});
            column[r] = 0;
        }
        const int32_t right = std::min((c + 1) * kTile, width_);
        if (!runs.empty() && runs == previous) {
            for (size_t i = open; i < out.size(); ++i) out[i].Right = right;
        } else {
            open = out.size();
            for (const Run& run : runs)
                out.push_back({c * kTile, run.first * kTile, right, std::min((run.last + 1) * kTile, height_)});
        }
        previous.swap(runs);
    }
    any_ = false;
    return out;
}

}  // namespace zarnek
