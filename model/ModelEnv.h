#pragma once
// What every object of the rain reads besides its own state: the settings of the run, the
// process-wide random generator and the tick clock. Tests script the last two.

#include "model/Random.h"
#include "model/TickClock.h"
#include "startup/SaverSettings.h"

namespace zarnek {

struct ModelEnv {
    const SaverSettingsRecord& Settings;
    UniformSource& Rnd;
    TickClock& Clock;
};

}  // namespace zarnek
