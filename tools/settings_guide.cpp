// Prints the settings guide: `settings_guide --markdown` the table in the README,
// `settings_guide --text` the section of the release package's README.txt; and
// `settings_guide --shown-texts` every text the dialog and the message boxes show, one a line,
// from which tools/make_assets.py takes the characters of the font the program carries.

#include <cstdio>
#include <cstring>

#include "common/MessageTexts.h"
#include "common/SettingsGuide.h"

int main(int argc, char** argv) {
    const char* mode = argc == 2 ? argv[1] : "";
    std::string out;
    if (std::strcmp(mode, "--markdown") == 0) {
        out = zarnek::SettingsGuideMarkdown(zarnek::SettingsGuide());
    } else if (std::strcmp(mode, "--text") == 0) {
        out = zarnek::SettingsGuideText(zarnek::SettingsGuide());
    } else if (std::strcmp(mode, "--shown-texts") == 0) {
        for (const std::string& text : zarnek::ShownTexts()) out += text + "\n";
    } else {
        std::fputs("usage: settings_guide --markdown | --text | --shown-texts\n", stderr);
        return 2;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
