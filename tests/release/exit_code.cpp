// Runs the command line that follows its own name and prints the command's exit code in full:
// Wine hands a Windows exit code to the Unix shell cut to 8 bits (1603 arrives as 67, 3010 as 194).
//
//   exit_code COMMAND [ARGUMENTS...]     prints "exit code N"; its own exit code is 0 when it ran

#include <windows.h>

#include <cstdio>

#include "windows/Win32Handles.h"

namespace {

// The command line without this program's name, as the user wrote it.
wchar_t* CommandAfterOwnName(wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

int wmain() {
    wchar_t* command = CommandAfterOwnName(GetCommandLineW());
    if (!*command) {
        std::fputs("usage: exit_code COMMAND [ARGUMENTS...]\n", stderr);
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "cannot start %ls: error %lu\n", command, GetLastError());
        return 1;
    }
    const zarnek::UniqueKernelHandle process(started.hProcess);
    const zarnek::UniqueKernelHandle thread(started.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) {
        std::fprintf(stderr, "no exit code: error %lu\n", GetLastError());
        return 1;
    }
    std::printf("exit code %lu\n", code);
    return 0;
}
