// Prints the settings guide: `settings_guide --markdown` the table in the README,
// `settings_guide --text` the section of the release package's README.txt.

#include <cstdio>
#include <cstring>

#include "startup/SettingsGuide.h"

int main(int argc, char** argv) {
    const bool markdown = argc == 2 && std::strcmp(argv[1], "--markdown") == 0;
    if (!markdown && !(argc == 2 && std::strcmp(argv[1], "--text") == 0)) {
        std::fputs("usage: settings_guide --markdown | --text\n", stderr);
        return 2;
    }
    const auto rows = zarnek::SettingsGuide();
    const std::string out = markdown ? zarnek::SettingsGuideMarkdown(rows) : zarnek::SettingsGuideText(rows);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
