#pragma once
// The settings explained for users who cannot read the Japanese dialog: per setting its registry
// key, the dialog's caption, what it does in English, the range the dialog offers and the
// default. Made from the settings table and the dialog's layout, so the guides printed from it
// (the README's, the release package's, a program's help) follow any change of either.

#include <string>
#include <vector>

namespace zarnek {

struct SettingsGuideRow {
    std::string Key;      // the registry value's name, as in kSettings
    std::string Caption;  // UTF-8; a bar's caption is followed by its end words, left end first
    std::string Meaning;  // English
    std::string Range;    // what the dialog offers, with the stored unit where it needs saying
    std::string Default;  // as stored, or "on" / "off" for a check box
};

// One row per setting, in the dialog's order (top to bottom, as the tab key walks it).
std::vector<SettingsGuideRow> SettingsGuide();

// The rows as a Markdown table and as plain text (LF line ends).
std::string SettingsGuideMarkdown(const std::vector<SettingsGuideRow>& rows);
std::string SettingsGuideText(const std::vector<SettingsGuideRow>& rows);

}  // namespace zarnek
