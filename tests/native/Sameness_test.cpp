// The scene as the saver runs it against the reference walk, over random settings (edge values
// and errors included), screen sizes up to 640 x 480, message lists and clocks: in every frame
// the same draws in the same order, the same number of random draws and live cells, and the same
// error text in the same frame. The test command runs a sample; ZARNEK_SAMENESS_CASES=1000 runs
// the full proof.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "RainRun.h"
#include "saver/SceneSetUp.h"

namespace zarnek {
namespace {

using testing::DrawCall;
using testing::ReferenceRun;
using testing::SceneRun;

struct Case {
    SaverSettingsRecord s;
    RunKind kind;
    MessageListType messages{""};
    double W = 0, H = 0;
    uint32_t seed = 0, start = 0, period = 0, jitter = 0;
    int frames = 0;
};

class CaseMaker {
public:
    explicit CaseMaker(uint32_t seed) : g_(seed) {}

    // Case `index` pins the index-th of all the edge values below, in the order they are listed,
    // while there are any: the default sample reaches every one of them, a flicker interval
    // that is always negative and a clock about to pass 2^31 among them.
    Case Make(int index) {
        pin_ = index;
        Case c;
        SaverSettingsRecord& s = c.s;
        // Mostly values the dialog can store; now and then one that only an edited store holds.
        s.Alpha = Coin();
        s.LetterWidth = Pick(2, 32, {1, 0, -4, 1 << 20});
        s.LetterHeight = Chance(0.8) ? s.LetterWidth : Pick(2, 32, {1, 0, -16, 1 << 28});
        s.Volume = Chance(0.97) ? static_cast<float>(Int(1, 300)) / 100 : Of<float>({0.0f, -1.0f, 1e4f, 1e12f});
        s.Volume = Pinned({0.0f, -1.0f, 1e4f, 1e12f}, s.Volume);
        s.SukaRate = Pick(0, 100, {-5, 150});
        s.ChangeSpeed = Pick(0, 1000, {-500, INT32_MIN, INT32_MAX - 300, 50000});
        s.FillRate = Pick(0, 100, {-1, 250});
        s.MessageRate = Pick(0, 1000, {5000, -3});
        s.Destroy = Coin();
        s.Character = Pick(0, 31, {16, 32});
        s.CommitSuicide = Coin();
        s.LifeLength = Pick(0, 150, {-60, INT32_MAX, INT32_MAX / 2, 100000});
        s.LifeLengthError = Pick(0, 100, {1000, -50});
        s.RowLength = Pick(0, 1500, {INT32_MAX, -40});
        s.RowLengthError = Pick(0, 100, {150, -10});
        s.FromUpperSide = Coin();
        c.kind = {.IsPreview = Chance(0.05), .IsWin95 = Chance(0.05)};
        if (Coin()) {
            const int count = Int(1, 4);
            for (int i = 0; i < count; ++i) {
                std::string text;
                for (int n = Int(0, 12); n > 0; --n) text += static_cast<char>(Int(32, 126));
                c.messages.push_back(text);
            }
        }
        c.W = Chance(0.98) ? Int(1, 640) : 0;
        c.H = Chance(0.98) ? Int(1, 480) : 0;
        c.seed = static_cast<uint32_t>(g_());
        // The clock may start just before its wrap or before it passes 2^31; frames may run late by
        // up to twice the period.
        const uint32_t before = static_cast<uint32_t>(Int(0, 5000));
        c.start = Chance(0.2) ? 0u - before : Chance(0.2) ? 0x80000000u - before : static_cast<uint32_t>(g_());
        c.start = Pinned({0xFFFFF000u, 0x7FFFF000u}, c.start);
        c.period = static_cast<uint32_t>(Of<int>({25, 50, 100, 150, 200, 500, 0}));
        c.jitter = Chance(0.3) ? 2 * c.period + 1 : 1;
        c.frames = Int(200, 400);
        return c;
    }

private:
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(g_); }
    bool Coin() { return Chance(0.5); }
    template <class T>
    T Of(std::initializer_list<T> values) {
        return values.begin()[Int(0, static_cast<int>(values.size()) - 1)];
    }
    int32_t Pick(int lo, int hi, std::initializer_list<int32_t> edges) {
        return Pinned(edges, Chance(0.93) ? Int(lo, hi) : Of(edges));
    }
    // `drawn`, or the case's pinned edge value when it is one of `edges`.
    template <class T>
    T Pinned(std::initializer_list<T> edges, T drawn) {
        const int n = static_cast<int>(edges.size());
        if (pin_ < 0 || pin_ >= n) {
            pin_ -= n;
            return drawn;
        }
        const T edge = edges.begin()[pin_];
        pin_ = -1;
        return edge;
    }
    std::mt19937 g_;
    int pin_ = -1;
};

std::string Describe(const Case& c) {
    const SaverSettingsRecord& s = c.s;
    std::ostringstream o;
    o << c.W << " x " << c.H << " Alpha " << s.Alpha << " Letter " << s.LetterWidth << "x" << s.LetterHeight
      << " Volume " << s.Volume << " SukaRate " << s.SukaRate << " ChangeSpeed " << s.ChangeSpeed << " FillRate "
      << s.FillRate << " MessageRate " << s.MessageRate << " Destroy " << s.Destroy << " Character "
      << s.Character << " CommitSuicide " << s.CommitSuicide << " LifeLength " << s.LifeLength << "+-"
      << s.LifeLengthError << " RowLength " << s.RowLength << "+-" << s.RowLengthError << " FromUpperSide "
      << s.FromUpperSide << " preview " << c.kind.IsPreview << " win95 " << c.kind.IsWin95 << " messages "
      << c.messages.size() - 1 << " seed " << c.seed << " clock " << c.start << " +" << c.period;
    return o.str();
}

struct Figures {
    int cases = 0;
    long frames = 0, draws = 0, randomDraws = 0;
    std::map<std::string, int> errors;  // by text, "" for runs that ended without one
};

// The first difference between two runs of a case, or "": frame by frame, the draws (logged in
// sceneDraws and referenceDraws), the random draws, the live cells and the error.
template <class Other>
std::string CompareRuns(const Case& c, Figures& f, SceneRun& scene, std::vector<DrawCall>& sceneDraws,
                        Other& reference, std::vector<DrawCall>& referenceDraws) {
    std::mt19937 pace(c.seed);
    uint32_t now = c.start;
    for (int frame = 0;; ++frame) {
        std::ostringstream where;
        where << "frame " << frame << ": ";
        if (scene.error != reference.error) return where.str() + "error '" + scene.error + "' against '" + reference.error + "'";
        if (sceneDraws != referenceDraws) {
            size_t i = 0;
            while (i < sceneDraws.size() && i < referenceDraws.size() && sceneDraws[i] == referenceDraws[i]) ++i;
            where << "draw " << i << " of " << sceneDraws.size() << " against " << referenceDraws.size();
            return where.str();
        }
        if (scene.rnd.draws != reference.rnd.draws) {
            where << scene.rnd.draws << " random draws against " << reference.rnd.draws;
            return where.str();
        }
        if (scene.LiveCells() != reference.LiveCells() || scene.NextKey() != reference.NextKey()) {
            where << scene.LiveCells() << " live cells against " << reference.LiveCells();
            return where.str();
        }
        f.draws += static_cast<long>(sceneDraws.size());
        sceneDraws.clear();
        referenceDraws.clear();
        if (!scene.error.empty() || frame == c.frames) break;
        now += c.period + pace() % c.jitter;
        scene.Frame(now);
        reference.Frame(now);
        ++f.frames;
    }
    ++f.cases;
    f.randomDraws += static_cast<long>(scene.rnd.draws);
    ++f.errors[scene.error];
    return "";
}

std::string Compare(const Case& c, Figures& f) {
    std::vector<DrawCall> sceneDraws, referenceDraws;
    SceneRun scene(c.s, c.kind, c.messages, c.W, c.H, c.seed, &sceneDraws);
    ReferenceRun reference(c.s, c.kind, c.messages, c.W, c.H, c.seed, &referenceDraws);
    return CompareRuns(c, f, scene, sceneDraws, reference, referenceDraws);
}

auto Fields(const Row& row) {
    const Row::Snapshot s = row.Inspect();
    return std::make_tuple(s.ColumnCount, s.LineCount, s.CellWid, s.CellHei, s.Column, s.Line, s.LengthLimit,
                    s.LettersWritten, s.BlankRun, s.MessagePos, s.MessageDelay, s.LifeOffset, row.StringMode,
                    row.RowString);
}

// The scene set up in steps, as the saver's window sets it up, against the scene set up at once:
// the same streams after the set-up, then the same frames. Odd cases go through the window's own
// set-up with a random slice, even ones through the steps with a random size for every slice
// (none now and then).
std::string CompareSliced(const Case& c, Figures& f) {
    std::vector<DrawCall> onceDraws, slicedDraws;
    SceneRun once(c.s, c.kind, c.messages, c.W, c.H, c.seed, &onceDraws);
    std::mt19937 cut(c.seed);
    const size_t streams = once.scene ? once.scene->Rows().size() : 1000;
    auto size = [&] { return std::uniform_int_distribution<size_t>(0, streams + 1)(cut) / (cut() % 4 + 1); };
    int turns = 0;
    SceneRun sliced(c.seed, &slicedDraws, [&](testing::RunParts& parts) {
        if (c.seed % 2)
            return SetUpScene(
                c.s, c.kind, c.messages, c.W, c.H, [&](const SceneGeometry&, const SaverSettingsRecord&) { return parts.surfaces; },
                parts.rnd, parts.clock, size() + 1, [&] { return ++turns > 0; });
        auto scene = std::make_unique<Scene>(c.s, c.kind, c.messages, c.W, c.H, parts.rnd, parts.clock);
        scene->UseSurfaces(parts.surfaces);
        while (!scene->MakeStreams(size())) ++turns;
        return scene;
    });
    if (once.rnd.draws != sliced.rnd.draws)
        return std::to_string(sliced.rnd.draws) + " random draws in the set-up against " + std::to_string(once.rnd.draws);
    if (once.scene && sliced.scene) {
        const auto& a = once.scene->Rows();
        const auto& b = sliced.scene->Rows();
        if (a.size() != b.size()) return std::to_string(b.size()) + " streams against " + std::to_string(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            if (Fields(a[i]) != Fields(b[i])) return "stream " + std::to_string(i) + " differs";
    }
    return CompareRuns(c, f, once, onceDraws, sliced, slicedDraws);
}

TEST(Sameness, SceneDrawsAsTheReferenceWalk) {
    const char* asked = std::getenv("ZARNEK_SAMENESS_CASES");
    const int cases = asked ? std::atoi(asked) : 40;
    CaseMaker maker(20261213);
    Figures f;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < cases; ++i) {
        const Case c = maker.Make(i);
        const std::string difference = Compare(c, f);
        ASSERT_EQ(difference, "") << "case " << i << ": " << Describe(c);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d cases, %ld frames, %ld draws, %ld random draws compared in %.1f s; runs by their end:\n",
                f.cases, f.frames, f.draws, f.randomDraws, seconds);
    for (const auto& [text, count] : f.errors)
        std::printf("  %5d %s\n", count, text.empty() ? "(no error)" : text.c_str());
}

TEST(Sameness, ASceneSetUpInSlicesIsTheSceneSetUpAtOnce) {
    const char* asked = std::getenv("ZARNEK_SAMENESS_CASES");
    const int cases = asked ? std::atoi(asked) : 40;
    CaseMaker maker(20261214);
    Figures f;
    for (int i = 0; i < cases; ++i) {
        Case c = maker.Make(i);
        c.frames /= 4;  // the frames after an equal set-up only confirm it
        const std::string difference = CompareSliced(c, f);
        ASSERT_EQ(difference, "") << "case " << i << ": " << Describe(c);
    }
    std::printf("%d cases set up in slices, %ld frames, %ld random draws compared\n", f.cases, f.frames,
                f.randomDraws);
}

}  // namespace
}  // namespace zarnek
