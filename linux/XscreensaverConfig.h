#pragma once
// The settings description that xscreensaver's settings program reads to offer the program's
// options: a slider per numeric setting with its range and caption, a check box per flag and per
// kind of glyph, the frame rate, and the messages as a text and a file.

#include <string>

namespace zarnek {

std::string XscreensaverConfig();

}  // namespace zarnek
