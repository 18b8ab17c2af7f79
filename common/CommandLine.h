#pragma once
// How the screen-saver command line selects a mode.

#include <cstdint>
#include <string_view>
#include <string>

namespace zarnek {

enum class StartMode { Password, Settings, Preview, FullScreen };

// The argument text: what follows the program's path (quoted or not) and the blanks after it.
std::wstring_view ArgumentText(std::wstring_view commandLine);

// By the first two characters of the upper-cased argument text.
StartMode ModeOf(std::wstring_view argumentText);

// The preview's parent handle: the number that starts at the third character, leading blanks
// skipped, rounded ties to even. No number, or one too large for a handle, reads as 0.
int64_t PreviewHandleValue(std::wstring_view argumentText);

}  // namespace zarnek
