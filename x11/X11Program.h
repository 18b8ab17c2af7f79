#pragma once
// zarnekstyle on an X server: the display opened, the rain run in its window, the process ended.

#include <memory>

#include "linux/Options.h"
#include "saver/SurfaceRecipe.h"

namespace zarnek {

// Runs the rain on the display and in the window the options name, and ends the process with
// code 0 once it is stopped. Returns only after an error, which it has said on standard error,
// with the exit code.
int RunOnX11(const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs);

}  // namespace zarnek
