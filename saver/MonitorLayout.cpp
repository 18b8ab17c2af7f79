#include "saver/MonitorLayout.h"

#include <algorithm>
#include <cmath>

#include "common/Numeric.h"

namespace zarnek {
namespace {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

bool Overlap(const PixelRect& a, const PixelRect& b) { return !Intersect(a, b).Empty(); }

}  // namespace

MonitorUse MonitorUseOf(int32_t stored) {
    switch (stored) {
        case 1:
            return MonitorUse::kEach;
        case 2:
            return MonitorUse::kMain;
    }
    return MonitorUse::kSpan;
}

SaverSettingsRecord ScaledGlyphs(SaverSettingsRecord settings, double scale) {
    if (!(scale > 0) || !std::isfinite(scale) || scale == 1) return settings;
    settings.LetterWidth = RoundToInt32(settings.LetterWidth * scale);
    settings.LetterHeight = RoundToInt32(settings.LetterHeight * scale);
    return settings;
}

std::vector<ScenePlace> PlaceScenes(int32_t W, int32_t H, const std::vector<MonitorArea>& monitors,
                                    const SaverSettingsRecord& settings, bool preview) {
    const PixelRect client{0, 0, W, H};
    if (preview || monitors.empty()) return {{client, settings, false}};
    const auto main = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.Primary; });
    const MonitorArea& primary = main == monitors.end() ? monitors.front() : *main;
    auto scaled = [&](const MonitorArea& m) {
        return settings.ScaleWithDisplay ? ScaledGlyphs(settings, m.Scale) : settings;
    };

    std::vector<ScenePlace> places;
    switch (MonitorUseOf(settings.Monitors)) {
        case MonitorUse::kSpan:
            return {{client, scaled(primary), false}};
        case MonitorUse::kMain:
            if (const PixelRect area = Intersect(primary.Area, client); !area.Empty())
                places.push_back({area, scaled(primary), true});
            break;
        case MonitorUse::kEach:
            for (const MonitorArea& m : monitors) {
                const PixelRect area = Intersect(m.Area, client);
                if (area.Empty()) continue;
                if (std::any_of(places.begin(), places.end(), [&](const ScenePlace& p) { return Overlap(p.Area, area); }))
                    continue;
                places.push_back({area, scaled(m), true});
            }
            break;
    }
    // Monitors that show none of the window: one rain across it after all.
    if (places.empty()) places.push_back({client, scaled(primary), false});
    return places;
}

// In bands between the rectangles' top and bottom edges: each band's gaps, joined with the same
// gaps of the band above.
std::vector<PixelRect> Uncovered(const PixelRect& client, const std::vector<PixelRect>& covered) {
    std::vector<int32_t> edges{client.Top, client.Bottom};
    for (const PixelRect& r : covered)
        for (int32_t y : {r.Top, r.Bottom})
            if (y > client.Top && y < client.Bottom) edges.push_back(y);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<PixelRect> result;
    std::vector<size_t> open;  // rectangles of the band above, which a same gap here extends
    for (size_t b = 0; b + 1 < edges.size(); ++b) {
        const int32_t top = edges[b], bottom = edges[b + 1];
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (const PixelRect& r : covered)
            if (r.Top <= top && r.Bottom >= bottom && r.Left < r.Right)
                spans.emplace_back(std::max(r.Left, client.Left), std::min(r.Right, client.Right));
        std::sort(spans.begin(), spans.end());
        std::vector<size_t> nowOpen;
        int32_t x = client.Left;
        auto gap = [&](int32_t left, int32_t right) {
            if (left >= right) return;
            const auto above = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return result[i].Left == left && result[i].Right == right && result[i].Bottom == top;
            });
            if (above != open.end()) {
                result[*above].Bottom = bottom;
                nowOpen.push_back(*above);
            } else {
                result.push_back({left, top, right, bottom});
                nowOpen.push_back(result.size() - 1);
            }
        };
        for (auto [left, right] : spans) {
            gap(x, left);
            x = std::max(x, right);
        }
        gap(x, client.Right);
        open = std::move(nowOpen);
    }
    return result;
}

}  // namespace zarnek
