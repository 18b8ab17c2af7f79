// The X11 program's command line: arguments split at NUL bytes (the first argument's part up to
// a newline doubles as XSCREENSAVER_WINDOW), message files from a reader that hands back the
// input itself. Every input must end in options within their ranges or in the program's own errors.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "linux/Options.h"

using namespace zarnek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string env;
    std::vector<std::string> args;
    size_t start = 0;
    if (size_t nl = input.find('\n'); nl != std::string::npos && nl < input.find('\0')) {
        env = input.substr(0, nl);
        start = nl + 1;
    }
    for (size_t nul; (nul = input.find('\0', start)) != std::string::npos; start = nul + 1)
        args.push_back(input.substr(start, nul - start));
    if (start < input.size()) args.push_back(input.substr(start));

    try {
        const ProgramOptions o = ParseOptions(args, env.empty() ? nullptr : env.c_str(),
                                              [&](const std::string& path) -> std::optional<std::string> {
                                                  if (path.empty()) return std::nullopt;
                                                  return input;
                                              });
        if (o.Messages.empty() || !o.Messages[0].empty()) abort();
        for (size_t i = 1; i < o.Messages.size(); ++i)
            if (o.Messages[i].empty() || !IsPrintableText(o.Messages[i])) abort();
        if (o.WindowId && *o.WindowId == 0) abort();
        const auto character = static_cast<uint32_t>(o.Settings.Character);
        if (character > static_cast<uint32_t>(kAllGlyphKinds)) abort();
    } catch (const OptionError& e) {
        if (std::string(e.what()).empty()) abort();
    }
    return 0;
}
