// The command line as Windows hands it over: UTF-16 code units, any of them, in any order.
// Every input must give an argument text, a mode and a preview handle without a sanitizer
// report, and the three must agree with what the command line holds.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/CommandLine.h"

using namespace zarnek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring line;
    for (size_t i = 0; i + 1 < size; i += 2) line += static_cast<wchar_t>(data[i] | data[i + 1] << 8);

    const std::wstring_view args = ArgumentText(line);
    // A tail of the line that starts past its blanks.
    if (args.size() > line.size() || line.compare(line.size() - args.size(), args.size(), args) != 0) abort();
    if (!args.empty() && (args.front() == L' ' || args.front() == L'\t')) abort();

    const StartMode mode = ModeOf(args);
    if (args.empty() && mode != StartMode::Settings) abort();

    const int64_t handle = PreviewHandleValue(args);
    if (handle > 4294967295LL || handle < -4294967295LL) abort();
    return 0;
}
