#pragma once
// The state that the whole process shares: written by start-up, read by both windows.

#include "common/SaverSettings.h"
#include "model/Random.h"

namespace zarnek {

extern SaverSettingsRecord SaverSettings;
extern MessageListType MessageList;
extern bool IsWin95;
// Seeded from the clock by start-up; every random draw of the rain comes from it.
extern SeededUniformSource ProcessRandom;

}  // namespace zarnek
