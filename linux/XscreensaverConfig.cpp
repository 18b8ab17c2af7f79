#include "linux/XscreensaverConfig.h"

#include <cctype>
#include <cmath>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/LetterColors.h"
#include "common/SaverSettings.h"
#include "common/Settings.h"
#include "linux/Options.h"

namespace zarnek {
namespace {

// A check box that adds one argument when its state is not the default.
void CheckBox(std::ostringstream& out, std::string_view id, std::string_view label, bool on) {
    out << "    <boolean id=\"" << id << "\" _label=\"" << label << "\" "
        << (on ? "arg-unset=\"--no-" : "arg-set=\"--") << id << "\"/>\n";
}

}  // namespace

std::string XscreensaverConfig() {
    const SaverSettingsRecord defaults;
    // Only the bars are sliders: the glyph kinds come as check boxes, and xscreensaver gives each
    // monitor a window of its own, so the monitor choice has nothing to act on. Always in front acts
    // on the program's own window only, never on xscreensaver's.
    std::vector<const SettingDescription*> bars, flags;
    for (const SettingDescription& d : kSettings) {
        if (!d.IsFlag() && d.Bar.Max > d.Bar.Min) bars.push_back(&d);
        if (d.IsFlag() && d.Key != "MostTopWindow") flags.push_back(&d);
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n"
        << "<screensaver name=\"zarnekstyle\" _label=\"ZarnekStyle\">\n\n"
        << "  <command arg=\"--root\"/>\n\n";
    // Three columns of sliders over three of check boxes, the texts below them all, as the other
    // hacks lay out their settings side by side: so the settings window fits a 1280 x 720 screen.
    constexpr size_t kColumns = 3;
    out << "  <hgroup>\n   <vgroup>\n";
    const size_t slidersPerColumn = (bars.size() + kColumns - 1) / kColumns;
    for (size_t i = 0; i < bars.size(); ++i) {
        const SettingDescription& d = *bars[i];
        const std::string name = OptionName(d.Key);
        const EnglishCaption& c = d.Caption;
        const long fallback = std::visit(
            Overloaded{[&](bool SaverSettingsRecord::*) { return 0L; },
                       [&](int32_t SaverSettingsRecord::*f) { return static_cast<long>(defaults.*f); },
                       [&](float SaverSettingsRecord::*f) { return std::lround(defaults.*f * 100.0); },
                       [&](std::string SaverSettingsRecord::*) { return 0L; }},
            d.Field);
        if (i > 0 && i % slidersPerColumn == 0) out << "   </vgroup>\n   <vgroup>\n";
        out << "    <number id=\"" << name << "\" type=\"slider\" arg=\"--" << name << " %\"\n"
            << "            _label=\"" << c.Label << "\" _low-label=\"" << c.Low << "\" _high-label=\"" << c.High
            << "\"\n            low=\"" << d.Bar.Min << "\" high=\"" << d.Bar.Max << "\" default=\"" << fallback
            << "\"/>\n";
    }
    out << "   </vgroup>\n  </hgroup>\n\n  <hgroup>\n   <vgroup>\n";
    // The flags and the frame rate in two columns (half of them each, rounded up), the glyph kinds in
    // the third.
    const size_t boxesPerColumn = (flags.size() + 2) / 2;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (i > 0 && i % boxesPerColumn == 0) out << "   </vgroup>\n   <vgroup>\n";
        const SettingDescription& d = *flags[i];
        CheckBox(out, OptionName(d.Key), d.Caption.Label, defaults.*std::get<bool SaverSettingsRecord::*>(d.Field));
    }
    if (flags.size() % boxesPerColumn == 0) out << "   </vgroup>\n   <vgroup>\n";
    out << "    <boolean id=\"showfps\" _label=\"Show frame rate\" arg-set=\"--fps\"/>\n";
    out << "   </vgroup>\n   <vgroup>\n";
    // Ticked as the default mask shows them (0 shows every kind).
    for (const GlyphKind& k : kGlyphKinds)
        CheckBox(out, k.Name, k.Caption, defaults.Character == 0 || (defaults.Character & k.Bit) != 0);
    out << "   </vgroup>\n  </hgroup>\n\n"
        << "  <hgroup>\n";
    // xscreensaver 6.06 has no colour widget: a list of the named colours, and a text box whose
    // #RRGGBB, when filled, wins over the list (it comes later on the command line).
    out << "   <select id=\"letter-color-name\">\n";
    for (const NamedLetterColor& n : kNamedLetterColors) {
        std::string label = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(n.Name[0])))) +
                            std::string(n.Name.substr(1)) + " glyphs";
        if (n.Text.empty()) label += " (the pictures' own)";
        out << "    <option id=\"" << n.Name << "\" _label=\"" << label << "\"";
        if (!n.Text.empty()) out << " arg-set=\"--letter-color " << n.Name << "\"";
        out << "/>\n";
    }
    out << "   </select>\n";
    for (std::string_view key : {"LetterColor", "OwnLetters"}) {
        const SettingDescription& d = kSettings[SettingIndex(key)];
        out << "   <string id=\"" << OptionName(key) << "\" _label=\"" << d.Caption.Label
            << (key == "LetterColor" ? " #RRGGBB" : "") << "\" arg=\"--" << OptionName(key) << " %\"/>\n";
    }
    out << "  </hgroup>\n\n"
        << "  <hgroup>\n"
        << "   <string id=\"message\" _label=\"Message (falls only when the message rate is above 0)\" "
           "arg=\"--message %\"/>\n"
        << "   <file id=\"messages\" _label=\"Message file (one per line)\" arg=\"--messages %\"/>\n"
        << "  </hgroup>\n\n"
        << "  <_description>\n"
        << "Digital rain: falling columns of Latin letters, digits, symbols and\n"
        << "mirrored half-width katakana, or characters of your own in any script,\n"
        << "green or in a colour of your choice. New glyphs appear highlighted and\n"
        << "fade, glyphs flicker, blank columns erase what earlier ones left, and\n"
        << "messages fall as highlighted letters: those typed here fall only when the\n"
        << "message rate is above 0.\n"
        << "  </_description>\n"
        << "</screensaver>\n";
    return out.str();
}

}  // namespace zarnek
