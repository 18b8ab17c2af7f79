#pragma once
// zarnekstyle on a Wayland compositor: the connection made, the rain run in a window on every
// output, the process ended.

#include <memory>

#include "linux/Options.h"
#include "saver/SurfaceRecipe.h"

namespace zarnek {

// Runs the rain on the compositor of WAYLAND_DISPLAY and ends the process with code 0 once it is
// stopped (input, a close, a stop signal, the connection's end). Returns only after an error,
// which it has said on standard error, with the exit code.
int RunOnWayland(const ProgramOptions& options, std::shared_ptr<const GlyphSource> glyphs);

}  // namespace zarnek
