#pragma once
// One owner per Wayland object the program makes: the object's own destroy (or release) request
// when the owner goes. Move-only, as std::unique_ptr; the request is given where the owner is
// made (the protocols' requests are static functions of their generated headers).

#include <memory>

namespace zarnek {

template <typename T>
using WaylandOwned = std::unique_ptr<T, void (*)(T*)>;

}  // namespace zarnek
