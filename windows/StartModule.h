#pragma once
// The program's start: prepares the process-wide state and runs the mode the command line asks
// for. Returns the process's exit code once the program has nothing more to show.

#include <string_view>

namespace zarnek {

int Main(std::wstring_view commandLine);

}  // namespace zarnek
