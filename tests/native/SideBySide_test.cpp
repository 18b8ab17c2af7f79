// Work shared among threads: the team that runs a frame's parts, and a back buffer's lines drawn in
// bands side by side, which must leave the bytes that one band leaves.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Fakes.h"
#include "ScriptedWindow.h"
#include "saver/Scene.h"
#include "saver/WorkTeam.h"

namespace zarnek {
namespace {

TEST(WorkTeam, RunsEveryPartOnceAndRaisesAPartsError) {
    WorkTeam team(3);
    EXPECT_EQ(team.Size(), 4u);
    for (size_t count : {0u, 1u, 3u, 4u, 50u}) {
        std::vector<std::atomic<int>> runs(count);
        team.Run(count, [&](size_t i) { runs[i].fetch_add(1); });
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "part " << i << " of " << count;
    }
    std::atomic<int> done{0};
    EXPECT_THROW(team.Run(8,
                          [&](size_t i) {
                              if (i == 5) throw std::runtime_error("part 5");
                              done.fetch_add(1);
                          }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 7) << "the other parts still run";
    team.Run(2, [&](size_t) { done.fetch_add(1); });  // and the team goes on
    EXPECT_EQ(done.load(), 9);
}

// The error of a part that only a helper can take: the caller's own part waits until a helper has
// begun the other, and that one throws once the caller's is over. Run must wait for it.
TEST(WorkTeam, RaisesTheErrorOfAPartLeftToAHelper) {
    WorkTeam team(1);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> helperBegan{false}, callerDone{false};
    auto parts = [&](size_t) {
        if (std::this_thread::get_id() == caller) {
            while (!helperBegan.load()) std::this_thread::yield();
            callerDone.store(true);
            return;
        }
        helperBegan.store(true);
        while (!callerDone.load()) std::this_thread::yield();
        // Time for a Run that took the error before its helpers were done to have taken it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw std::runtime_error("helper's part");
    };
    try {
        team.Run(2, parts);
        ADD_FAILURE() << "the helper's error was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "helper's part");
    }
}

// One rain on pixels of its own, drawn in `bands` bands by a team when bands > 1, in every frame.
struct PixelRain {
    PixelRain(const SaverSettingsRecord& s, int32_t W, int32_t H, uint32_t seed, size_t bands,
              const std::shared_ptr<WorkTeam>& team)
        : random(seed),
          scene(s, RunKind{}, {"", "ZARNEK"}, W, H,
                [this](const SceneGeometry& g, const SaverSettingsRecord& run) {
                    return PixelSurfaces(g, run, [](std::shared_ptr<PixelSurface> back) { return back; }, composer);
                },
                random, clock) {
        if (bands > 1)
            composer->DrawInBands(
                bands,
                [this, team](size_t count, const std::function<void(size_t)>& task) {
                    if (count > 1) ++bandedFrames;
                    team->Run(count, task);
                },
                0);
    }
    PixelSurface& Back() { return static_cast<PixelSurface&>(*scene.Surfaces().BackBuffer); }
    void Frame() {
        clock.now += 97;
        Back().BeginFrame();
        scene.Frame();
        Back().EndFrame();
    }

    testing::ScriptedClock clock;
    SeededUniformSource random;
    std::shared_ptr<SurfaceComposer> composer = std::make_shared<SurfaceComposer>();
    Scene scene;
    int bandedFrames = 0;
};

// Random scenes (glyph sizes, densities, blending, client sizes) and band counts: after every frame
// the banded buffer holds the bytes of the one-band buffer, and reports the same change.
TEST(BandedDrawing, SameBytesAsOneBand) {
    auto team = std::make_shared<WorkTeam>(3);
    std::mt19937 pick(2025);
    auto in = [&pick](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(pick); };
    int banded = 0;
    for (int round = 0; round < 10; ++round) {
        SaverSettingsRecord s;
        s.LetterWidth = in(3, 12);
        s.LetterHeight = in(3, 12);
        s.Volume = static_cast<float>(in(100, 700)) / 100;
        s.Destroy = in(0, 1);
        s.FromUpperSide = in(0, 1);
        s.Alpha = in(0, 1);
        s.SukaRate = in(0, 50);
        s.ChangeSpeed = in(0, 300);
        s.MessageRate = in(0, 500);
        const int32_t W = in(200, 900), H = in(150, 700);
        const size_t bands = static_cast<size_t>(in(2, 9));
        const uint32_t seed = static_cast<uint32_t>(in(1, 1 << 30));
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << W << " x " << H << " at " << s.LetterWidth
                                          << " x " << s.LetterHeight << ", " << bands << " bands");
        PixelRain one(s, W, H, seed, 1, team), many(s, W, H, seed, bands, team);
        for (int frame = 0; frame < 20; ++frame) {
            one.Frame();
            many.Frame();
            const PixelView &a = one.Back().Pixels(), &b = many.Back().Pixels();
            ASSERT_TRUE(std::equal(a.Bits, a.Bits + a.Height * a.Stride, b.Bits)) << "frame " << frame;
            ASSERT_EQ(one.Back().TakeChanged(), many.Back().TakeChanged()) << "frame " << frame;
        }
        banded += many.bandedFrames;
    }
    EXPECT_GT(banded, 150) << "frames drawn in more than one band";
}

}  // namespace
}  // namespace zarnek
