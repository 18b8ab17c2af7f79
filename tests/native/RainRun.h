#pragma once
// One run of the rain with its own mt19937 source that counts its draws, a clock the caller sets
// per frame, and surfaces that record every draw: either the scene as the saver builds it, or the
// same run built from the reference walk.

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Fakes.h"
#include "model/ModelEnv.h"
#include "reference/LetterCollecter.h"
#include "reference/Row.h"
#include "saver/Scene.h"
#include "saver/SceneMath.h"

namespace zarnek::testing {

// The process generator's values, handed over one per batch so that `draws` counts exactly
// the values the run took.
class CountingRandom : public UniformSource {
public:
    explicit CountingRandom(uint32_t seed) : source_(seed) {}
    uint64_t draws = 0;

protected:
    size_t Fill(float* out, size_t) override {
        ++draws;
        out[0] = source_.Next();
        return 1;
    }

private:
    SeededUniformSource source_;
};

struct RunParts {
    RunParts(uint32_t seed, std::vector<DrawCall>* log)
        : rnd(seed),
          surfaces{std::make_shared<RecordingSurface>(log, 1), std::make_shared<RecordingSurface>(nullptr, 3),
                   std::make_shared<RecordingSurface>(nullptr, 2)} {}

    // Runs `f`; an error ends the run and is kept as the text its message box shows.
    template <class F>
    bool Guard(F&& f) {
        if (!error.empty()) return false;
        try {
            f();
            return true;
        } catch (const std::bad_alloc&) {
            error = "Out of memory";
        } catch (const std::exception& e) {
            error = e.what();
        }
        return false;
    }

    CountingRandom rnd;
    ScriptedClock clock;
    SceneSurfaces surfaces;
    std::string error;
    int frames = 0;  // frames begun; the error, if any, came in the last
};

class SceneRun : public RunParts {
public:
    // A set-up error ends the run before its first frame.
    SceneRun(const SaverSettingsRecord& s, RunKind kind, const MessageListType& messages, double W,
             double H, uint32_t seed, std::vector<DrawCall>* log)
        : RunParts(seed, log) {
        Guard([&] {
            scene = std::make_unique<Scene>(s, kind, messages, W, H,
                                            [this](const SceneGeometry&, const SaverSettingsRecord&) { return surfaces; },
                                            rnd, clock);
        });
    }
    // A run whose scene `setUp` makes from the run's parts, as the saver's window sets one up in
    // steps; a set-up error ends the run before its first frame as above.
    template <class SetUp>
    SceneRun(uint32_t seed, std::vector<DrawCall>* log, SetUp&& setUp) : RunParts(seed, log) {
        Guard([&] { scene = setUp(static_cast<RunParts&>(*this)); });
    }
    // One frame at tick `now`; false once an error has ended the run.
    bool Frame(uint32_t now) {
        clock.now = now;
        ++frames;
        return Guard([&] { scene->Frame(); });
    }
    size_t LiveCells() const { return scene ? scene->Collecter().LiveCount() : 0; }
    size_t Streams() const { return scene ? scene->Rows().size() : 0; }
    int32_t NextKey() const { return scene ? scene->Collecter().NextKey() : INT32_MIN; }

    std::unique_ptr<Scene> scene;
};

// Built step by step as the scene builds itself.
class ReferenceRun : public RunParts {
public:
    ReferenceRun(const SaverSettingsRecord& s, RunKind kind, const MessageListType& messages, double W,
                 double H, uint32_t seed, std::vector<DrawCall>* log)
        : RunParts(seed, log), settings(RunSettings(s, kind)) {
        Guard([&] {
            const int32_t last = MaxRowIndexFor(W, H, settings.LetterWidth, settings.LetterHeight,
                                                settings.Volume, settings.Destroy, settings.FromUpperSide);
            const SceneGeometry g = SceneGeometryFor(W, H, settings.LetterWidth, settings.LetterHeight);
            registry = std::make_shared<reference::LetterCollecter>(env);
            if (settings.Character != 0) registry->Characters(MakeCharacters(settings.Character));
            registry->BackBuffer = surfaces.BackBuffer;
            registry->HilightLetter = surfaces.HilightLetter;
            registry->NormalLetter = surfaces.NormalLetter;
            const size_t count = messages.empty() ? 0 : messages.size() - 1;
            for (int32_t i = 0; i <= last; ++i) {
                reference::Row& row = *rows.emplace_back(std::make_unique<reference::Row>(env));
                row.SetScreenSettting(g.BuffWid, g.BuffHei, g.ColumnCount, g.LineCount);
                row.Letters = registry;
                if (count > 0) row.RowString = messages[static_cast<size_t>(i) % count + 1];
                row.Reset();
            }
        });
    }
    bool Frame(uint32_t now) {
        clock.now = now;
        ++frames;
        return Guard([&] {
            for (auto& row : rows) row->AddLetter();
            registry->DrawAllLetters();
        });
    }
    size_t LiveCells() const { return registry ? registry->LiveLetters().size() : 0; }
    int32_t NextKey() const { return registry ? registry->NextKey() : INT32_MIN; }

    SaverSettingsRecord settings;
    ModelEnv env{settings, rnd, clock};
    std::shared_ptr<reference::LetterCollecter> registry;
    std::vector<std::unique_ptr<reference::Row>> rows;
};

}  // namespace zarnek::testing
