#pragma once
// The parts of a surface drawn on since they were last shown, kept as tiles of 8 x 8 pixels and
// handed out as few rectangles: the tiles of a column join into runs, and neighbouring columns
// with the same runs into one rectangle. Streams fall in columns, so a frame's cells join well.

#include <cstdint>
#include <vector>

#include "surface/PixelComposer.h"

namespace zarnek {

class ChangedArea {
public:
    ChangedArea() = default;
    ChangedArea(int32_t width, int32_t height);

    // Clipped to the surface; an empty rectangle marks nothing.
    void Mark(const PixelRect& r);
    void MarkAll();
    bool Empty() const { return !any_; }
    // The marked area, whole tiles clipped to the surface, column by column; then nothing is marked.
    std::vector<PixelRect> Take();

private:
    static constexpr int32_t kTile = 8;
    int32_t width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    std::vector<uint8_t> tiles_;  // column after column
    bool any_ = false;
};

}  // namespace zarnek
