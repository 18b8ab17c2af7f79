/*
 * Places each output in one client area. It first takes the largest valid scale and the least
 * finite logical x and y over all outputs. It then sets each output's buffer at its logical offset
 * from that corner, times that scale. Shown keeps each buffer whole, Monitors cuts each one at its
 * logical far edge, and the area spans the farthest buffer edges.
 */
#include "wayland/OutputLayout.h"

#include <algorithm>
#include <cmath>

namespace zarnek {
namespace {

constexpr double kFarthest = double{1 << 24};

double Sane(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }

// A logical coordinate, from the layout's least one, in the client area's pixels.
int32_t Pixels(double logical, double least, double scale) {
    const double v = (logical - least) * scale;
    // A result that is not finite becomes 0. For example, logical x 1920 with least 0 at scale 2
    // lands at pixel 3840.
    return static_cast<int32_t>(std::lround(std::isfinite(v) ? std::clamp(v, 0.0, kFarthest) : 0.0));
}

int32_t Size(int32_t pixels) { return std::clamp(pixels, 0, static_cast<int32_t>(kFarthest)); }

}  // namespace

ClientLayout LayOutOutputs(const std::vector<OutputPlace>& outputs) {
    ClientLayout layout;
    if (outputs.empty()) return layout;
    // The minima start at the cap, so an output with no finite place never moves the corner.
    double scale = 0, leastX = kFarthest, leastY = kFarthest;
    for (const OutputPlace& o : outputs) {
        scale = std::max(scale, Sane(o.Scale));
        if (std::isfinite(o.LogicalX)) leastX = std::min(leastX, o.LogicalX);
        if (std::isfinite(o.LogicalY)) leastY = std::min(leastY, o.LogicalY);
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputPlace& o = outputs[i];
        const int32_t left = Pixels(o.LogicalX, leastX, scale), top = Pixels(o.LogicalY, leastY, scale);
        const PixelRect shown{left, top, left + Size(o.Width), top + Size(o.Height)};
        const int32_t right = Pixels(o.LogicalX + o.LogicalWidth, leastX, scale);
        const int32_t bottom = Pixels(o.LogicalY + o.LogicalHeight, leastY, scale);
        // An output whose logical size is not known yet is taken at its buffer's.
        const PixelRect place{left, top, right > left ? right : shown.Right, bottom > top ? bottom : shown.Bottom};
        layout.Shown.push_back(shown);
        // The minimum keeps each monitor inside its buffer when the logical edge reaches past it.
        layout.Monitors.push_back({PixelRect{left, top, std::min(shown.Right, place.Right),
                                             std::min(shown.Bottom, place.Bottom)},
                                   Sane(o.Scale), i == 0});
        layout.Width = std::max(layout.Width, shown.Right);
        layout.Height = std::max(layout.Height, shown.Bottom);
    }
    return layout;
}

}  // namespace zarnek
