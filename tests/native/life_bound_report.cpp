// How often the life bound decides a cell's end: runs the reference walk at the asked frame
// period and counts the cells that end while a redraw is still pending (ended by the grace; the
// walk without the bound would have kept them) among all cells that end.
// Usage: life_bound_report [width height frames]

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "RainRun.h"
#include "model/Letter.h"

namespace zarnek {
namespace {

using testing::ReferenceRun;

struct Figures {
    long ended = 0, forced = 0;
    int latest = 0;  // the longest postponement of an end by pending redraws, in frames
};

Figures Measure(const SaverSettingsRecord& s, double W, double H, int frames) {
    ReferenceRun run(s, {}, {""}, W, H, 1, nullptr);
    const uint32_t period = static_cast<uint32_t>(50 + 50 * s.Speed);
    Figures f;
    for (int i = 1; i <= frames && run.Frame(i * period); ++i) {
        // Cells found finished now end in this frame's walk; only the newest cells, which
        // have never been walked, have a FrameCount of 0 and a highlight still ahead.
        for (const reference::Letter& cell : run.registry->LiveLetters()) {
            auto st = cell.Inspect();
            if (!cell.Finished) continue;
            ++f.ended;
            if (st.RedrawPending && !cell.Attention && !cell.SpaceMode) {
                ++f.forced;
            } else if (!cell.SpaceMode) {
                f.latest = std::max(f.latest, st.FrameCount - 1 - std::max(cell.Life, 0));
            }
        }
    }
    return f;
}

}  // namespace
}  // namespace zarnek

int main(int argc, char** argv) {
    using namespace zarnek;
    const double W = argc > 2 ? std::atof(argv[1]) : 1024, H = argc > 2 ? std::atof(argv[2]) : 768;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 3000;
    struct Case {
        const char* name;
        SaverSettingsRecord s;
    };
    SaverSettingsRecord life5, change400, change0;
    life5.LifeLength = 5;
    life5.LifeLengthError = 0;
    change400.ChangeSpeed = 400;
    change0.ChangeSpeed = 0;
    std::printf("%g x %g, %d frames at 50 + 50 x Speed ms, grace %d frames\n", W, H, frames, Letter::LifeGrace);
    std::printf("%-34s %10s %10s %9s %s\n", "settings", "ended", "by grace", "share", "longest postponement of the others");
    for (const Case& c : {Case{"defaults", SaverSettingsRecord{}}, Case{"LifeLength 5, LifeLengthError 0", life5},
                          Case{"ChangeSpeed 400", change400}, Case{"ChangeSpeed 0", change0}}) {
        Figures f = Measure(c.s, W, H, frames);
        std::printf("%-34s %10ld %10ld %8.3f%% %d frames\n", c.name, f.ended, f.forced,
                    f.ended ? 100.0 * f.forced / f.ended : 0.0, f.latest);
    }
}
