#pragma once
// What every object of the rain reads besides its own state: the settings of the run, the
// process-wide random generator and the tick clock. Tests script the last two.

#include "common/SaverSettings.h"
#include "model/Random.h"
#include "model/TickClock.h"

namespace zarnek {

struct ModelEnv {
    const SaverSettingsRecord& Settings;
    UniformSource& Rnd;
    TickClock& Clock;
};

}  // namespace zarnek
