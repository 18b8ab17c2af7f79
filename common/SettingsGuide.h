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

// What each control of the dialog explains in its tooltip, in English (LF line ends). A setting's
// control, and the captions on its line, give the setting's row: key, meaning, range, default.
struct ControlTip {
    std::string Control;
    std::string Text;
};
// One per control, in the dialog's order; a control that explains nothing would be left out
// (the tests allow none).
std::vector<ControlTip> ControlTips();

}  // namespace zarnek
