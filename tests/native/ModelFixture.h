#pragma once
// A model environment with scripted randomness and clock and three recording surfaces.

#include <memory>
#include <vector>

#include "Fakes.h"
#include "model/ModelEnv.h"

namespace zarnek::testing {

class ModelFixture : public ::testing::Test {
protected:
    SaverSettingsRecord settings;
    ScriptedRandom rnd;
    ScriptedClock clock;
    ModelEnv env{settings, rnd, clock};
    std::vector<DrawCall> draws;
    std::shared_ptr<DrawSurface> back = std::make_shared<RecordingSurface>(&draws, 1);
    std::shared_ptr<DrawSurface> normal = std::make_shared<RecordingSurface>(nullptr, 2);
    std::shared_ptr<DrawSurface> hilight = std::make_shared<RecordingSurface>(nullptr, 3);

    static DCHandle Handle(uintptr_t id) { return reinterpret_cast<DCHandle>(id); }

    // The (strip, opacity) of each recorded draw, then forgets them.
    std::vector<std::pair<int, int>> TakeDraws() {
        std::vector<std::pair<int, int>> out;
        for (auto& d : draws) out.emplace_back(static_cast<int>(reinterpret_cast<uintptr_t>(d.src)), d.alpha);
        draws.clear();
        return out;
    }
};

}  // namespace zarnek::testing
