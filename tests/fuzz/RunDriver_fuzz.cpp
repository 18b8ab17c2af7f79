// The run driver under a window whose events come from the input: stops, pointer moves, rests
// and their ends, paints, size changes, long and short frames, each wait for events taking the
// next one, set-up turns included. The scene, its surfaces and the worker are the real ones; a
// frame on the worker waits at a gate until the input lets it pass, so that events come while it
// runs. Every input must end in a stop or in one of the run's own errors, with whatever the run
// made dropped, and never in a sanitizer report, a frame shown while the worker draws, the
// model's clock read by the window's thread during such a frame, another exception or a hang.
//
// Input bytes: a header of nine (client width and height / 4, glyph size, volume, the Destroy and
// FromUpperSide flags, the streams per set-up slice, the long-frame time and stream count, the
// random seed), then one event per wait, each a kind byte and its operands:
//   0 nothing          1 stop              2 x y: pointer move     3 r: rest notice (bit 7 holds)
//   4 paint            5 w h: size change  6 the frame at the gate passes
//   7 t: time goes on t ms                 8 t: the next frames take t ms each
// The run stops once the input is used up.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "common/Numeric.h"
#include "saver/RunDriver.h"
#include "saver/SceneMath.h"
#include "surface/PixelSurface.h"
#include "tests/native/GatedSurface.h"
#include "tests/native/ScriptedWindow.h"

using namespace zarnek;

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int32_t kStreamsBuilt = 2'048;  // a bigger scene is counted, not run: see SettingsScene_fuzz

// The gate and what the surface makers share with the run.
struct Stage : GateStage {
    uint32_t Now() override {
        if (TicksReadDuringFrame()) std::abort();
        return static_cast<uint32_t>(static_cast<int64_t>(Ms()));
    }

    SeededUniformSource random;
    std::atomic<double> frameMs{1};
    std::atomic<bool> atGate{false};
    std::atomic<bool> pass{false};
    std::atomic<bool> open{false};  // every frame passes: the run is over
    std::atomic<int> makersAlive{0};  // surface makers the set-up still holds

private:
    void AtGate(int) override {
        atGate.store(true, kRelaxed);
        while (!pass.exchange(false, kRelaxed) && !open.load(kRelaxed)) std::this_thread::sleep_for(std::chrono::microseconds(20));
        atGate.store(false, kRelaxed);
    }
    double FrameMs(int) override { return frameMs.load(kRelaxed); }
};

// Held by a surface maker and its copies: it counts the maker alive until the last copy goes.
struct MakerToken {
    explicit MakerToken(std::shared_ptr<Stage> s) : stage(std::move(s)) { stage->makersAlive.fetch_add(1, kRelaxed); }
    ~MakerToken() { stage->makersAlive.fetch_sub(1, kRelaxed); }
    std::shared_ptr<Stage> stage;
};

class FuzzHost final : public RunHost {
public:
    FuzzHost(std::shared_ptr<Stage> stage, const uint8_t* data, size_t size, int32_t w, int32_t h)
        : stage_(std::move(stage)), at_(data), end_(data + size), width_(w), height_(h) {}

    RunDriver* driver = nullptr;
    uint32_t checksum = 0;

    double Now() override { return stage_->Ms(); }
    void WaitForEvents(double due) override {
        if (at_ == end_) {
            driver->Stop();
            return;
        }
        bool passed = false;
        switch (Byte() % 9) {
            case 1:
                driver->Stop();
                return;
            case 2: {
                const int32_t x = Byte(), y = Byte();
                if (driver->PointerMoved(x, y)) driver->Stop();
                return;
            }
            case 3: {
                const uint8_t r = Byte();
                driver->RestNotice(static_cast<RestReason>(1u << (r % 6)), (r & 0x80) != 0);
                return;
            }
            case 4:
                driver->Exposed();
                return;
            case 5:
                width_ = Byte() * 4;
                height_ = Byte() * 4;
                driver->Resized();
                return;
            case 6:
                // Only a frame that waits at the gate passes: then the worker surely wakes this wait.
                if (stage_->atGate.load(kRelaxed)) {
                    stage_->pass.store(true, kRelaxed);
                    passed = true;
                }
                break;
            case 7:
                stage_->Advance(Byte());
                break;
            case 8:
                stage_->frameMs.store(Byte(), kRelaxed);
                break;
            default:
                break;
        }
        if (due == kJustLook) return;
        if (due != kForever) {
            if (stage_->Ms() < due) stage_->Advance(due - stage_->Ms());
            return;
        }
        // A wait without end returns at once unless a frame was just let pass: the next event is
        // the input's next byte.
        if (passed)
            wake_.Take(std::chrono::hours(24));
        else
            wake_.Clear();
    }
    void Wake() override { wake_.Set(); }
    int32_t ClientWidth() override { return width_; }
    int32_t ClientHeight() override { return height_; }
    SurfaceFactory SurfaceMaker() override {
        return [stage = stage_, token = std::make_shared<MakerToken>(stage_)](const SceneGeometry& g,
                                                                             const SaverSettingsRecord& run) {
            return PixelSurfaces(g, run, [&stage](std::shared_ptr<PixelSurface> back) {
                return std::make_shared<GatedSurface>(stage, std::move(back));
            });
        };
    }
    void Present(DrawSurface& back, int32_t, int32_t, bool) override {
        if (stage_->inWorkerFrame.load(kRelaxed)) std::abort();
        checksum ^= static_cast<GatedSurface&>(back).Checksum(61, 7);
    }
    void FillBlack(const PixelRect&) override {}

private:
    uint8_t Byte() { return at_ == end_ ? 0 : *at_++; }

    std::shared_ptr<Stage> stage_;
    const uint8_t* at_;
    const uint8_t* const end_;
    int32_t width_, height_;
    WakeLatch wake_;
};

bool Fits(const SaverSettingsRecord& s, int32_t w, int32_t h) {
    try {
        return MaxRowIndexFor(w, h, s.LetterWidth, s.LetterHeight, s.Volume, s.Destroy, s.FromUpperSide) < kStreamsBuilt;
    } catch (...) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 9;
    if (size < kHeader) return 0;
    const int32_t w = data[0] * 4, h = data[1] * 4;
    SaverSettingsRecord settings;
    settings.LetterWidth = settings.LetterHeight = 4 + data[2] % 29;
    settings.Volume = static_cast<float>(data[3] % 40 + 1) / 10;
    settings.Destroy = data[4] & 1;
    settings.FromUpperSide = data[4] & 2;
    // A size change may ask for a scene of more streams than a fuzz run should build: only the
    // largest client the input can name is taken.
    if (!Fits(settings, 255 * 4, 255 * 4)) return 0;
    const RunTuning tuning{.StreamsPerSlice = size_t{1} + data[5] % 64,
                           .LongFrameMs = static_cast<double>(data[6]),
                           .StreamsOfALongFrame = data[7] % 200};
    const MessageListType messages{"", "one", "two"};

    auto stage = std::make_shared<Stage>();
    stage->random.Seed(data[8]);
    FuzzHost host(stage, data + kHeader, size - kHeader, w, h);
    auto driver = std::make_unique<RunDriver>(host, *stage, stage->random, settings, RunKind{}, messages, tuning);
    host.driver = driver.get();
    try {
        if (driver->SetUp()) driver->DrawLoop();
    } catch (const OverflowError&) {
    } catch (const DivisionByZeroError&) {
    } catch (const InvalidArgumentError&) {
    } catch (const SubscriptError&) {
    } catch (const std::bad_alloc&) {
    }
    driver->Release();
    driver.reset();
    // The run is over: a frame left running ends, and everything the run made goes.
    stage->open.store(true, kRelaxed);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stage->makersAlive.load(kRelaxed) > 0 || stage->backBuffersAlive.load(kRelaxed) > 0)
        if (std::chrono::steady_clock::now() > giveUp)
            std::abort();  // a scene outlived its run
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    return 0;
}
