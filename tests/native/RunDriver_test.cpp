// The run driver with a scripted window: each wait for events runs the script's next step, the
// time moves only when the script or a frame moves it, and the back buffer holds its frame at a
// gate the script opens (GatedSurface.h), so that a long frame lasts while the script hands the
// driver events. The scene, its surfaces and the worker are the real ones.

#include "saver/RunDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GatedSurface.h"
#include "ScriptedWindow.h"
#include "common/Numeric.h"
#include "saver/SceneMath.h"
#include "surface/PixelSurface.h"

namespace zarnek {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kGiveUp = std::chrono::seconds(10);  // a wait this long is a hang

// What the window, the surfaces and a frame left running share; the surfaces keep it.
struct Stage : GateStage {
    explicit Stage(std::vector<double> frameMs) : frameMs(std::move(frameMs)) { ms.store(1000, kRelaxed); }

    // The model's ticks; the window's thread must not read them while the worker runs a frame.
    uint32_t Now() override {
        if (TicksReadDuringFrame()) ticksReadDuringFrame.fetch_add(1, kRelaxed);
        return static_cast<uint32_t>(static_cast<int64_t>(Ms()));
    }

    const std::vector<double> frameMs;  // how long each frame takes; 1 ms past the list
    SeededUniformSource random{7};
    std::atomic<int> passes{0};  // frames on the worker that may go past the gate
    // The frame that fails, and with what; set before the run.
    int failAt = -1;
    std::string failure;

    std::atomic<uint64_t> framesOnWorker{0};  // bit n: frame n ran on the worker
    std::atomic<int> ticksReadDuringFrame{0};
    std::atomic<int> makersDone{0};
    // Each change of bands: the frames begun before it and the bands from then on. Asked for on
    // the thread that runs the frame, between frames; read once the run is over.
    std::vector<std::pair<int, size_t>> bandChanges;

private:
    void AtGate(int n) override {
        framesOnWorker.fetch_or(uint64_t{1} << (n & 63), kRelaxed);
        for (int p = passes.load(kRelaxed); !(p > 0 && passes.compare_exchange_weak(p, p - 1, kRelaxed));
             p = passes.load(kRelaxed))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double FrameMs(int n) override {
        if (n == failAt) {
            inWorkerFrame.store(false, kRelaxed);
            throw std::runtime_error(failure);
        }
        const size_t i = static_cast<size_t>(n);
        return i < frameMs.size() ? frameMs[i] : 1;
    }
    void BandsChanged(size_t bands) override { bandChanges.emplace_back(framesBegun.load(kRelaxed), bands); }
};

struct Shown {
    bool whole;
    int32_t left, top;
    uint32_t frames;  // frames shown before
    bool duringWorkerFrame;
    uint32_t sum;  // of the buffer shown
};

// The window: a scripted sequence of waits. A step returns true when it handed the driver events,
// and the wait then ends at once; otherwise the wait goes on as a real one would, until the
// scripted time reaches its due time (moved on at once) or, for a wait without one, until a wake.
// The run stops when the script runs out. Set-up turns (waits that only look) go to onTurn.
class ScriptedHost final : public RunHost {
public:
    using Step = std::function<bool()>;
    explicit ScriptedHost(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}

    RunDriver* driver = nullptr;
    std::deque<Step> script;
    std::function<void(int turn)> onTurn;
    int turns = 0;
    int stepsRun = 0;
    int32_t width = 1024, height = 768;
    std::vector<MonitorArea> monitors;
    std::vector<PixelRect> blacked;  // what whole presents painted black
    int makersHanded = 0;
    int backBuffersGone = 0;
    std::vector<Shown> shown;

    double Now() override { return stage_->Ms(); }
    void WaitForEvents(double due) override {
        if (due == kJustLook) {
            if (onTurn) onTurn(++turns);
            return;
        }
        if (script.empty()) {
            driver->Stop();
            return;
        }
        const Step step = std::move(script.front());
        script.pop_front();
        ++stepsRun;
        if (step()) return;
        if (due != kForever) {
            if (stage_->Ms() < due) stage_->Advance(due - stage_->Ms());
            return;
        }
        if (!wake_.Take(kGiveUp)) {
            ADD_FAILURE() << "a wait for the worker never ended";
            driver->Stop();
        }
    }
    void Wake() override { wake_.Set(); }
    int32_t ClientWidth() override { return width; }
    int32_t ClientHeight() override { return height; }
    std::vector<MonitorArea> Monitors() override { return monitors; }
    SurfaceFactory SurfaceMaker() override {
        ++makersHanded;
        return [stage = stage_, made = made_](const SceneGeometry& g, const SaverSettingsRecord& run) {
            SceneSurfaces s = PixelSurfaces(g, run, [&stage](std::shared_ptr<PixelSurface> back) {
                return std::make_shared<GatedSurface>(stage, std::move(back));
            });
            {
                std::lock_guard hold(made->lock);
                made->geometries.push_back(g);
            }
            stage->makersDone.fetch_add(1, kRelaxed);
            return s;
        };
    }
    void Present(DrawSurface& back, int32_t left, int32_t top, bool whole) override {
        const uint32_t sum = static_cast<GatedSurface&>(back).Checksum();
        shown.push_back({whole, left, top, driver->FramesShown(), stage_->inWorkerFrame.load(kRelaxed), sum});
        checksum_ = checksum_ * 31 + sum;
    }
    void FillBlack(const PixelRect& area) override { blacked.push_back(area); }
    // Every buffer shown, in order.
    uint32_t Checksum() const { return checksum_; }
    void BackBufferGone() override { ++backBuffersGone; }

    // What the surface makers were asked for, in order.
    std::vector<SceneGeometry> Made() const {
        std::lock_guard hold(made_->lock);
        return made_->geometries;
    }

private:
    struct MadeLog {
        mutable std::mutex lock;
        std::vector<SceneGeometry> geometries;
    };
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<MadeLog> made_ = std::make_shared<MadeLog>();
    WakeLatch wake_;
    uint32_t checksum_ = 0;
};

// Steps of a script.
ScriptedHost::Step Events(std::function<void()> deliver) {
    return [deliver = std::move(deliver)] {
        deliver();
        return true;
    };
}
ScriptedHost::Step Then(std::function<void()> act) {
    return [act = std::move(act)] {
        act();
        return false;
    };
}
ScriptedHost::Step Idle() {
    return [] { return false; };
}

struct ScriptedRun {
    ScriptedRun(const SaverSettingsRecord& s, RunTuning tuning, std::vector<double> frameMs)
        : settings(s), stage(std::make_shared<Stage>(std::move(frameMs))), host(stage) {
        driver = std::make_unique<RunDriver>(host, *stage, stage->random, settings, RunKind{}, messages, tuning);
        host.driver = driver.get();
    }
    // Lets the frame at the gate pass; the wait goes on until the worker is done with it.
    ScriptedHost::Step Pass() {
        return Then([stage = stage] { stage->passes.fetch_add(1, kRelaxed); });
    }
    // Events that come while the worker's frame waits at the gate.
    ScriptedHost::Step DuringFrame(std::function<void()> deliver) {
        return Events([stage = stage, deliver = std::move(deliver)] {
            while (!stage->inWorkerFrame.load(kRelaxed)) std::this_thread::sleep_for(std::chrono::microseconds(200));
            deliver();
        });
    }

    SaverSettingsRecord settings;
    MessageListType messages{"", "one", "two"};
    std::shared_ptr<Stage> stage;
    ScriptedHost host;
    std::unique_ptr<RunDriver> driver;
    bool setUp = false;
    RunDriver::End end = RunDriver::End::Stopped;
    std::string error;          // what the run raised
    std::string expectedError;  // and what it should raise
};

struct Case {
    const char* name;
    RunTuning tuning;
    std::vector<double> frameMs;
    std::function<void(ScriptedRun&)> script;
    std::function<void(ScriptedRun&)> check;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Every frame on the worker, the first too.
constexpr RunTuning kAllLong{.LongFrameMs = 0, .StreamsOfALongFrame = 0};

class RunDriverScript : public ::testing::TestWithParam<Case> {};

TEST_P(RunDriverScript, Holds) {
    const Case& c = GetParam();
    ScriptedRun r({}, c.tuning, c.frameMs);
    c.script(r);
    try {
        r.setUp = r.driver->SetUp();
        if (r.setUp) r.end = r.driver->DrawLoop();
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    EXPECT_EQ(r.error, r.expectedError);
    c.check(r);
    // Nothing of the driver's data is touched by the window's thread while a frame runs elsewhere.
    EXPECT_EQ(r.stage->ticksReadDuringFrame.load(kRelaxed), 0) << "the model's clock was read during a long frame";
    for (const Shown& s : r.host.shown) EXPECT_FALSE(s.duringWorkerFrame) << "shown during a long frame";

    // The run ends as a window's does; whatever it made goes, also with a frame left running.
    r.driver->Release();
    r.driver.reset();
    r.stage->passes.store(1 << 20, kRelaxed);
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    while ((r.stage->makersDone.load(kRelaxed) < r.host.makersHanded || r.stage->backBuffersAlive.load(kRelaxed) > 0) &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(r.stage->backBuffersAlive.load(kRelaxed), 0) << "a scene outlived its run";
}

std::vector<bool> Wholes(const ScriptedRun& r) {
    std::vector<bool> w;
    for (const Shown& s : r.host.shown) w.push_back(s.whole);
    return w;
}

Case StopAtTurn(const char* name, int turn) {
    return {name, {.StreamsPerSlice = 2}, {},
            [turn](ScriptedRun& r) {
                r.host.onTurn = [&r, turn](int t) {
                    if (t == turn) r.driver->Stop();
                };
            },
            [turn](ScriptedRun& r) {
                EXPECT_FALSE(r.setUp);
                EXPECT_EQ(r.host.turns, turn) << "the set-up went on after the stop";
                EXPECT_EQ(r.driver->DrawLoop(), RunDriver::End::Stopped);
                EXPECT_EQ(r.driver->FramesShown(), 0u);
                EXPECT_TRUE(r.host.shown.empty());
            }};
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunDriverScript,
    ::testing::Values(
        // A rest that begins while the worker draws: the clock the frame reads stays as it was
        // until the frame is done.
        Case{"RestDuringALongFrameWaitsForItsEnd", kAllLong, {},
             [](ScriptedRun& r) {
                 r.host.script = {r.DuringFrame([&r] {
                                      r.driver->RestNotice(RestReason::DisplayOff, true);
                                      EXPECT_FALSE(r.driver->Resting());
                                  }),
                                  r.Pass(),
                                  Then([&r] { EXPECT_TRUE(r.driver->Resting()); }),  // after the frame
                                  Events([&r] {
                                      r.stage->Advance(5000);
                                      r.driver->RestNotice(RestReason::DisplayOff, false);
                                  }),
                                  r.Pass()};
             },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.host.stepsRun, 5);
                 EXPECT_EQ(r.driver->FramesShown(), 2u);
                 EXPECT_EQ(Wholes(r), (std::vector<bool>{true, true}));
             }},
        // A long frame that fails: its error comes out of the loop on the window's thread.
        Case{"ErrorOfALongFrameIsRaisedByTheLoop", kAllLong, {},
             [](ScriptedRun& r) {
                 r.stage->failAt = 1;
                 r.expectedError = r.stage->failure = "out of glyphs";
                 r.host.script = {r.Pass(), Idle(), r.Pass()};
             },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.stage->framesOnWorker.load(kRelaxed), 0b11u);
                 EXPECT_EQ(r.driver->FramesShown(), 1u);
             }},
        // A key during a long frame ends the run at once; the frame stays at its gate meanwhile.
        Case{"StopDuringALongFrameLeavesItRunning", kAllLong, {},
             [](ScriptedRun& r) { r.host.script = {r.DuringFrame([&r] { r.driver->Stop(); })}; },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.end, RunDriver::End::FrameLeftRunning);
                 EXPECT_TRUE(r.stage->inWorkerFrame.load(kRelaxed));
                 EXPECT_EQ(r.driver->FramesShown(), 0u);
             }},
        // 36 streams in slices of 2: a stop while the surfaces are made or between the first
        // slices, and one before the last.
        StopAtTurn("StopAtTheFirstTurnOfASetUp", 1), StopAtTurn("StopAtTheThirdTurnOfASetUp", 3),
        StopAtTurn("StopAtTheTenthTurnOfASetUp", 10), StopAtTurn("StopAtTheSeventeenthTurnOfASetUp", 17),
        // The next frame after a resize is a new scene's, shown whole where the new one sits.
        Case{"ResizeDuringALongFrameMakesANewScene", kAllLong, {},
             [](ScriptedRun& r) {
                 r.host.script = {r.DuringFrame([&r] {
                                      r.host.width = 1000;
                                      r.host.height = 700;
                                      r.driver->Resized();
                                  }),
                                  r.Pass(), Idle(), r.Pass()};
             },
             [](ScriptedRun& r) {
                 const std::vector<SceneGeometry> made = r.host.Made();
                 ASSERT_EQ(made.size(), 2u);
                 EXPECT_EQ(made[0].BuffWid, 1024);
                 EXPECT_EQ(made[1].BuffWid, 992);
                 EXPECT_EQ(made[1].BuffHei, 688);
                 EXPECT_EQ(r.host.backBuffersGone, 1);
                 ASSERT_EQ(r.host.shown.size(), 2u);
                 const Shown& next = r.host.shown[1];
                 EXPECT_TRUE(next.whole);
                 EXPECT_EQ(next.left, 4);
                 EXPECT_EQ(next.top, 6);
             }},
        // A rest that begins and ends while the scene is set up.
        Case{"RestAndItsEndDuringSetUp", {.StreamsPerSlice = 4}, {},
             [](ScriptedRun& r) {
                 r.host.onTurn = [&r](int turn) {
                     if (turn == 1) r.driver->RestNotice(RestReason::SessionLocked, true);
                     if (turn == 3) r.driver->RestNotice(RestReason::SessionLocked, false);
                 };
             },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.driver->FramesShown(), 1u);
                 EXPECT_EQ(Wholes(r), std::vector<bool>{true});
             }},
        // One that begins there and ends once the set-up is done: no frame before its end.
        Case{"RestDuringSetUpEndingAfterIt", {.StreamsPerSlice = 4}, {},
             [](ScriptedRun& r) {
                 r.host.onTurn = [&r](int turn) {
                     if (turn == 1) r.driver->RestNotice(RestReason::SessionLocked, true);
                 };
                 r.host.script = {Events([&r] {
                     EXPECT_EQ(r.stage->framesBegun.load(kRelaxed), 0);
                     r.stage->Advance(60000);
                     r.driver->RestNotice(RestReason::SessionLocked, false);
                 })};
             },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.driver->FramesShown(), 1u);
                 EXPECT_EQ(Wholes(r), std::vector<bool>{true});
             }},
        // Frames after a long one go to the worker, after a short one stay here; input meanwhile
        // is answered, and a repaint asked for during a long frame follows it.
        Case{"LongAndShortFramesAlternate", {.LongFrameMs = 30}, {50, 5, 50, 5, 40, 1},
             [](ScriptedRun& r) {
                 auto moveTo = [&r](int32_t x) { return [&r, x] { EXPECT_FALSE(r.driver->PointerMoved(x, x)); }; };
                 r.host.script = {Events(moveTo(5)), Idle(),                                // frame 0, here
                                  r.DuringFrame(moveTo(5)), r.Pass(), Idle(),               // 1, on the worker
                                  Idle(),                                                   // 2
                                  r.DuringFrame([&r] { r.driver->Exposed(); }), r.Pass(), Idle(),  // 3
                                  Idle(),                                                   // 4
                                  r.DuringFrame(moveTo(6)), r.Pass(), Idle()};              // 5, then 6
             },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.host.stepsRun, 13);
                 EXPECT_EQ(r.driver->FramesShown(), 7u);
                 EXPECT_EQ(r.stage->framesOnWorker.load(kRelaxed), 0b0101010u);
                 EXPECT_EQ(Wholes(r), (std::vector<bool>{true, false, false, true, false, false, false}));
             }},
        // Frames of 60, 90, 60 and 40 % of the 100 ms period on two cores: the lines go to the team
        // after the one of 90 % (80 % or more), stay there after 60 % and come back after 40 %
        // (below 50 %).
        Case{"BandsOnAtEightyPercentOffBelowFifty", {.LongFrameMs = 1e9, .StreamsOfALongFrame = 1 << 30, .Cores = 2},
             {60, 90, 60, 40},
             [](ScriptedRun& r) { r.host.script = {Idle(), Idle(), Idle(), Idle(), Idle()}; },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.driver->FramesShown(), 6u);
                 EXPECT_EQ(r.stage->bandChanges, (std::vector<std::pair<int, size_t>>{{2, 2}, {4, 1}}));
             }},
        // A notice of a change that leaves the size, the monitors and their scales as they were keeps
        // the scene; a new scale makes a new one.
        Case{"ResizeThatChangesNothingKeepsTheScene", {}, {},
             [](ScriptedRun& r) {
                 r.host.monitors = {{{0, 0, 1024, 768}, 1.0, true}};
                 r.host.script = {Idle(), Events([&r] { r.driver->Resized(); }), Idle(),
                                  Events([&r] {
                                      r.host.monitors[0].Scale = 1.5;
                                      r.driver->Resized();
                                  }),
                                  Idle()};
             },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.host.Made().size(), 2u);
                 EXPECT_EQ(r.host.backBuffersGone, 1);
                 EXPECT_EQ(Wholes(r), (std::vector<bool>{true, false, false, true}));
             }},
        // Glyphs scaled far beyond the monitor: no glyph cell, an error at once, no surface made.
        Case{"NoGlyphCellFailsBeforeAnySurface", {}, {},
             [](ScriptedRun& r) {
                 r.settings.ScaleWithDisplay = true;
                 r.host.monitors = {{{0, 0, 1024, 768}, 1000.0, true}};
                 r.expectedError = "Division by zero";
             },
             [](ScriptedRun& r) {
                 EXPECT_FALSE(r.setUp);
                 EXPECT_TRUE(r.host.Made().empty());
             }},
        // A host that leaves such an area black: a window smaller than a glyph shows black, also
        // when painted, and rains once it is large enough.
        Case{"NoGlyphCellIsBlackWhereTheHostSaysSo", {.BlackWithoutGlyphCell = true}, {},
             [](ScriptedRun& r) {
                 r.host.width = 10;
                 r.host.height = 12;
                 r.host.script = {Events([&r] { r.driver->Exposed(); }), Events([&r] {
                                      r.host.width = 1024;
                                      r.host.height = 768;
                                      r.driver->Resized();
                                  }),
                                  Idle()};
             },
             [](ScriptedRun& r) {
                 EXPECT_TRUE(r.setUp);
                 ASSERT_GE(r.host.blacked.size(), 2u);
                 for (size_t i : {0u, 1u}) EXPECT_EQ(r.host.blacked[i], (PixelRect{0, 0, 10, 12})) << i;
                 EXPECT_EQ(r.host.Made().size(), 1u);
                 EXPECT_EQ(r.driver->FramesShown(), 2u);
             }},
        // A monitor that the window overlaps by 10 pixels stays black beside the other's rain.
        Case{"MonitorWithoutAGlyphCellIsBlackBesideTheRain", {.BlackWithoutGlyphCell = true}, {},
             [](ScriptedRun& r) {
                 r.settings.Monitors = 1;
                 r.host.monitors = {{{-1000, 0, 10, 768}, 1.0, true}, {{10, 0, 1024, 768}, 1.0, false}};
                 r.host.script = {Idle()};
             },
             [](ScriptedRun& r) {
                 ASSERT_EQ(r.host.Made().size(), 1u);
                 EXPECT_EQ(r.host.Made()[0].BuffWid, 1008);
                 ASSERT_FALSE(r.host.shown.empty());
                 EXPECT_EQ(r.host.shown[0].left, 13);
                 EXPECT_NE(std::find(r.host.blacked.begin(), r.host.blacked.end(), PixelRect{0, 0, 13, 768}),
                           r.host.blacked.end());
             }},
        // A paint during a long frame: everything is shown once the frame is done; one between
        // frames shows everything at once.
        Case{"ExposeDuringALongFrameShowsAllAfterIt", kAllLong, {},
             [](ScriptedRun& r) {
                 r.host.script = {r.Pass(), Idle(), r.DuringFrame([&r] { r.driver->Exposed(); }), r.Pass(),
                                  Events([&r] { r.driver->Exposed(); })};
             },
             [](ScriptedRun& r) {
                 EXPECT_EQ(r.driver->FramesShown(), 2u);
                 ASSERT_EQ(Wholes(r), (std::vector<bool>{true, true, true}));
                 EXPECT_EQ(r.host.shown[2].frames, 2u);
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Three monitors of unlike sizes and scales, each its own rain: its scene sized to the monitor at
// its own glyph size, shown where the monitor is, side by side on the team; what no monitor shows
// is painted black and drawn on by nobody.
TEST(RunDriver, EachMonitorItsOwnRainAtItsOwnScale) {
    struct Row {
        const char* what;
        RunTuning tuning;
    };
    for (const Row& row : {Row{"short frames, three cores", {.Cores = 3}},
                           Row{"long frames on the worker, two cores", {.LongFrameMs = 0, .StreamsOfALongFrame = 0, .Cores = 2}},
                           Row{"one core", {.Cores = 1}}}) {
        SCOPED_TRACE(row.what);
        SaverSettingsRecord s;
        s.Monitors = 1;
        s.ScaleWithDisplay = true;
        ScriptedRun r(s, row.tuning, {});
        r.stage->gated = false;
        r.host.width = 3000;
        r.host.height = 1920;
        r.host.monitors = {{{1080, 420, 3000, 1500}, 1.0, true}, {{0, 0, 1080, 1920}, 1.5, false},
                           {{1080, 0, 2000, 400}, 2.0, false}};
        r.host.script = {Idle(), Idle(), Idle()};
        ASSERT_TRUE(r.driver->SetUp());
        r.driver->DrawLoop();

        const std::vector<SceneGeometry> made = r.host.Made();
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0].StripWid, 50 * 16);
        EXPECT_EQ(made[1].StripWid, 50 * 24);
        EXPECT_EQ(made[2].StripWid, 50 * 32);
        EXPECT_EQ(made[0].BuffWid, 1920);
        EXPECT_EQ(made[1].BuffHei, 1920);  // 80 lines of 24
        EXPECT_EQ(made[2].BuffWid, 896);  // 28 columns of 32 in 920
        EXPECT_EQ(made[2].BuffHei, 384);
        // Long frames answer script steps while the worker draws: fewer frames, in no fixed number.
        EXPECT_GE(r.driver->FramesShown(), 2u);
        ASSERT_EQ(r.host.shown.size(), 3 * r.driver->FramesShown());
        const Shown& first = r.host.shown[0];
        EXPECT_TRUE(first.whole);
        EXPECT_EQ(first.left, 1080);
        EXPECT_EQ(first.top, 424);  // 67 lines of 16 in 1080
        EXPECT_EQ(r.host.shown[1].left, 0);  // 1080 is 45 columns of 24
        EXPECT_EQ(r.host.shown[2].left, 1080 + 12);  // centred in its monitor
        EXPECT_EQ(r.host.shown[2].top, 8);
        EXPECT_FALSE(r.host.shown[3].whole);
        // Where no monitor is, and the margins of the buffers, are painted black.
        int64_t black = 0;
        for (const PixelRect& b : r.host.blacked) black += int64_t{b.Right - b.Left} * (b.Bottom - b.Top);
        EXPECT_EQ(black, int64_t{3000} * 1920 - 1920 * 1072 - 1080 * 1920 - 896 * 384);
        r.driver->Release();
    }
}

// The rains of two monitors of one size are not the same rain: each draws from its own source,
// seeded from the run's. One rain across a single monitor at scale 1 is the rain without monitors,
// and so is one drawn in bands on several cores.
TEST(RunDriver, RandomSourcesAndSameness) {
    auto run = [](int32_t mode, std::vector<MonitorArea> monitors, size_t cores) {
        SaverSettingsRecord s;
        s.Monitors = mode;
        s.LetterWidth = s.LetterHeight = 4;
        s.Volume = 7;
        s.Destroy = s.FromUpperSide = true;
        ScriptedRun r(s, {.LongFrameMs = 1e9, .StreamsOfALongFrame = 1 << 30, .Cores = cores, .BandsOnShare = 0}, {});
        r.stage->gated = false;
        r.host.width = 640;
        r.host.height = 480;
        r.host.monitors = std::move(monitors);
        r.host.script = {Idle(), Idle(), Idle(), Idle(), Idle()};
        EXPECT_TRUE(r.driver->SetUp());
        r.driver->DrawLoop();
        r.driver->Release();
        return r.host.Checksum();
    };
    const std::vector<MonitorArea> one{{{0, 0, 640, 480}, 1.0, true}};
    const uint32_t alone = run(0, {}, 1);
    EXPECT_EQ(run(0, one, 1), alone);
    EXPECT_EQ(run(0, one, 4), alone) << "drawn in bands";
    EXPECT_NE(run(1, one, 1), alone) << "a rain of its own, from a source of its own";
    EXPECT_EQ(run(1, one, 1), run(2, one, 1));

    // Two halves of one size: the two back buffers differ.
    SaverSettingsRecord s;
    s.Monitors = 1;
    ScriptedRun r(s, {.Cores = 2}, {});
    r.stage->gated = false;
    r.host.monitors = {{{0, 0, 512, 768}, 1.0, true}, {{512, 0, 1024, 768}, 1.0, false}};
    r.host.script = {Idle(), Idle(), Idle()};
    ASSERT_TRUE(r.driver->SetUp());
    r.driver->DrawLoop();
    r.driver->Release();
    ASSERT_EQ(r.host.shown.size(), 8u);
    EXPECT_EQ(r.host.shown[7].left, 512);
    EXPECT_NE(r.host.shown[6].sum, r.host.shown[7].sum);
}

// A display change (monitors added, turned, moved) sets up the scenes again for the monitors as
// they are then, in every mode; the main monitor only leaves the rest black.
TEST(RunDriver, DisplayChangesInEveryMode) {
    struct Size {
        int32_t w, h;
    };
    struct Row {
        int32_t mode;
        std::vector<Size> made;  // back buffers before the change, then after
        int32_t firstLeft, firstTop;
    };
    for (const Row& row : {Row{0, {{2000, 992}, {2000, 992}}, 0, 4},
                           Row{1, {{992, 992}, {992, 592}, {992, 992}, {592, 992}, {400, 992}}, 4, 4},
                           Row{2, {{992, 592}, {992, 992}}, 1004, 204}}) {
        SCOPED_TRACE(row.mode);
        SaverSettingsRecord s;
        s.Monitors = row.mode;
        ScriptedRun r(s, {.Cores = 2}, {});
        r.stage->gated = false;
        r.host.width = 2000;
        r.host.height = 1000;
        r.host.monitors = {{{0, 0, 1000, 1000}, 1.0, false}, {{1000, 200, 2000, 800}, 1.0, true}};
        r.host.script = {Idle(), Events([&r] {
                             // The main monitor moves, turns to portrait, and a third comes.
                             r.host.monitors = {{{0, 0, 1000, 1000}, 1.0, true}, {{1000, 0, 1600, 1000}, 1.0, false},
                                                {{1600, 0, 2000, 1000}, 1.0, false}};
                             r.driver->Resized();
                         }),
                         Idle()};
        ASSERT_TRUE(r.driver->SetUp());
        r.driver->DrawLoop();
        const std::vector<SceneGeometry> made = r.host.Made();
        ASSERT_EQ(made.size(), row.made.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].BuffWid, row.made[i].w) << i;
            EXPECT_EQ(made[i].BuffHei, row.made[i].h) << i;
        }
        EXPECT_EQ(r.host.backBuffersGone, 1);
        ASSERT_FALSE(r.host.shown.empty());
        EXPECT_EQ(r.host.shown[0].left, row.firstLeft);
        EXPECT_EQ(r.host.shown[0].top, row.firstTop);
        EXPECT_TRUE(r.host.shown.back().whole) << "the new scenes' first frame";
        r.driver->Release();
    }
}

TEST(RunDriver, ErrorText) {
    EXPECT_EQ(RunErrorText(std::bad_alloc(), "\r\n"), "Error - InitSS\r\nOut of memory");
    EXPECT_EQ(RunErrorText(DivisionByZeroError(), "\n"), "Error - InitSS\nDivision by zero");
}

TEST(RunDriver, PointerRule) {
    struct Move {
        int32_t x, y;
        bool ends;
    };
    struct Row {
        const char* what;
        std::vector<Move> moves;
    };
    for (const Row& row : {Row{"the fourth move to a new place ends the run", {{1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, true}}},
                           Row{"a move to the same place does not count",
                               {{1, 1, false}, {1, 1, false}, {2, 1, false}, {2, 1, false}, {2, 2, false}, {2, 2, false}, {1, 1, true}}},
                           Row{"the place before the first move is the origin", {{0, 0, false}, {0, 1, false}, {0, 0, false}, {0, 1, false}, {0, 1, false}, {0, 0, true}}}}) {
        SCOPED_TRACE(row.what);
        ScriptedRun r({}, {}, {});
        for (size_t i = 0; i < row.moves.size(); ++i)
            EXPECT_EQ(r.driver->PointerMoved(row.moves[i].x, row.moves[i].y), row.moves[i].ends) << "move " << i;
    }
}

// Far beyond the dialog's ranges: 3.5 million streams of 4 x 4 glyphs, some 860 slices, seconds of
// set-up. A stop between its slices ends it at once: no turn after it, and the set-up returns in a
// small part of the time its remaining slices would take at the pace of the slices before the stop,
// timed in the same run and so on a machine as busy as the one that times the stop. Letting go of
// what was made is not free either (under ThreadSanitizer, the untouched reserve of the streams
// alone takes seconds), so the bound is not a fixed time.
TEST(RunDriver, StopDuringAHugeSetUpEndsItAtOnce) {
    SaverSettingsRecord settings;
    settings.LetterWidth = settings.LetterHeight = 4;
    settings.Volume = 400;
    settings.Destroy = settings.FromUpperSide = true;
    ScriptedRun r(settings, {}, {});
    r.host.width = 1920;
    r.host.height = 1080;
    using Clock = std::chrono::steady_clock;
    constexpr int kTurns = 12;
    // The first turn after the surfaces may still come while they are handed over; from the second
    // on, one slice of streams lies between two turns.
    std::vector<Clock::time_point> turnsAt;
    r.host.onTurn = [&](int) {
        if (r.stage->makersDone.load(kRelaxed) == 0) return;
        turnsAt.push_back(Clock::now());
        if (turnsAt.size() == kTurns) r.driver->Stop();
    };
    EXPECT_FALSE(r.driver->SetUp());
    const Clock::time_point returned = Clock::now();
    ASSERT_EQ(turnsAt.size(), size_t{kTurns}) << "no turn after the stop";
    auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    const double stopToReturnMs = ms(turnsAt.back(), returned);
    const double sliceMs = ms(turnsAt[1], turnsAt.back()) / (kTurns - 2);
    const int64_t streams = int64_t{MaxRowIndexFor(1920, 1080, 4, 4, 400, true, true)} + 1;
    const double slices = std::ceil(static_cast<double>(streams) / static_cast<double>(RunTuning{}.StreamsPerSlice));
    const double remainingMs = (slices - kTurns) * sliceMs;
    RecordProperty("StopToReturnMs", std::to_string(stopToReturnMs));
    RecordProperty("RemainingSetUpMs", std::to_string(remainingMs));
    EXPECT_LT(stopToReturnMs, remainingMs / 4)
        << "a stop must end the set-up at once, not after its seconds of work (" << sliceMs << " ms a slice)";
}

}  // namespace
}  // namespace zarnek
