#pragma once
// One run of the rain, built as the saver window builds it, from either the production model or
// the reference walk: its own mt19937 source that counts its draws, a clock the caller sets per
// frame, and surfaces that record every draw.

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Fakes.h"
#include "model/ModelEnv.h"
#include "saver/SceneMath.h"

namespace zarnek::testing {

class CountingRandom : public UniformSource {
public:
    explicit CountingRandom(uint32_t seed) : source_(seed) {}
    float Next() override {
        ++draws;
        return source_.Next();
    }
    uint64_t draws = 0;

private:
    SeededUniformSource source_;
};

template <class Collecter, class Stream>
class RainRun {
public:
    // `log` receives the draws; null draws nowhere. A set-up error ends the run at frame 0.
    RainRun(SaverSettingsRecord s, double W, double H, const MessageListType& messages,
            uint32_t seed, std::vector<DrawCall>* log)
        : settings(s), rnd(seed), back(std::make_shared<RecordingSurface>(log, 1)) {
        // The saver window's run-only change: a mask of every class means no set at all.
        if (settings.Character == 15) settings.Character = 0;
        Guard([&] {
            registry = std::make_shared<Collecter>(env);
            if (settings.Character != 0) registry->Characters(MakeCharacters(settings.Character));
            const int32_t last = MaxRowIndexFor(W, H, settings.LetterWidth, settings.LetterHeight,
                                                settings.Volume, settings.Destroy,
                                                settings.FromUpperSide);
            const SceneGeometry g = SceneGeometryFor(W, H, settings.LetterWidth, settings.LetterHeight);
            registry->BackBuffer = back;
            registry->NormalLetter = std::make_shared<RecordingSurface>(nullptr, 2);
            registry->HilightLetter = std::make_shared<RecordingSurface>(nullptr, 3);
            const size_t count = messages.size() - 1;
            for (int32_t i = 0; i <= last; ++i) {
                Stream& row = *rows.emplace_back(std::make_unique<Stream>(env));
                row.SetScreenSettting(g.BuffWid, g.BuffHei, g.ColumnCount, g.LineCount);
                row.Letters = registry;
                if (count > 0) row.RowString = messages[static_cast<size_t>(i) % count + 1];
                row.Reset();
            }
        });
    }

    // One frame at tick `now`; false once an error has ended the run.
    bool Frame(uint32_t now) {
        if (!error.empty()) return false;
        clock.now = now;
        ++frames;
        return Guard([&] {
            for (auto& row : rows) row->AddLetter();
            registry->DrawAllLetters();
        });
    }

    size_t LiveCells() const { return registry ? registry->LiveLetters().size() : 0; }

    SaverSettingsRecord settings;
    CountingRandom rnd;
    ScriptedClock clock;
    ModelEnv env{settings, rnd, clock};
    std::shared_ptr<DrawSurface> back;
    std::shared_ptr<Collecter> registry;
    std::vector<std::unique_ptr<Stream>> rows;
    std::string error;  // the run's error text, as its message box shows it
    int frames = 0;     // frames begun; the error, if any, came in the last

private:
    template <class F>
    bool Guard(F&& f) {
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
};

}  // namespace zarnek::testing
