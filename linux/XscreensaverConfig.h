#pragma once
// The settings description that xscreensaver's settings program reads to offer the program's
// options: a slider per numeric setting with the dialog's range, a check box per flag, the
// glyph kinds as a number, and the messages as a text and a file.

#include <string>

namespace zarnek {

std::string XscreensaverConfig();

}  // namespace zarnek
