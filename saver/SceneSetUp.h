#pragma once
// Setting a scene up while the window's thread goes on answering input: at the densest stored
// settings the set-up takes seconds, and a key must still end the run at once.

#include <cstddef>
#include <functional>
#include <memory>

#include "saver/Scene.h"

namespace zarnek {

// The scene that Scene's all-at-once constructor makes, with the same random draws in the same
// order, made in steps. `between` gets a turn after every `slice` streams and every couple of
// milliseconds while the surfaces are made; it may pump window messages, and returning false
// abandons the set-up, which then returns null.
//
// `makeSurfaces` runs on a thread of its own: a glyph strip is one allocation and one stretch of
// the atlas, hundreds of MB at a huge glyph size, and cannot be split. An abandoned set-up does not
// wait for it: that thread ends by itself, or with the process, and drops what it made, so
// `makeSurfaces` must hold its own references to whatever it reads.
//
// Raises the errors of Scene's constructor and those of `makeSurfaces`, in the same order.
std::unique_ptr<Scene> SetUpScene(const SaverSettingsRecord& settings, RunKind kind, const MessageListType& messages,
                                  double W, double H, SurfaceFactory makeSurfaces, UniformSource& rnd,
                                  TickClock& clock, size_t slice, const std::function<bool()>& between);

}  // namespace zarnek
