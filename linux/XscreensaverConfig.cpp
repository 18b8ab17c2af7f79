#include "linux/XscreensaverConfig.h"

#include <cmath>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/SaverSettings.h"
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
                       [&](float SaverSettingsRecord::*f) { return std::lround(defaults.*f * 100.0); }},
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
    // The kinds shown by default are all of them.
    static_assert(SaverSettingsRecord{}.Character == kAllGlyphKinds);
    for (const GlyphKind& k : kGlyphKinds) CheckBox(out, k.Name, k.Caption, true);
    out << "   </vgroup>\n  </hgroup>\n\n"
        << "  <hgroup>\n"
        << "   <string id=\"message\" _label=\"Message (falls only when the message rate is above 0)\" "
           "arg=\"--message %\"/>\n"
        << "   <file id=\"messages\" _label=\"Message file (one per line)\" arg=\"--messages %\"/>\n"
        << "  </hgroup>\n\n"
        << "  <_description>\n"
        << "Green digital rain: falling columns of Latin letters, digits, symbols and\n"
        << "mirrored half-width katakana. New glyphs appear highlighted and fade to\n"
        << "green, glyphs flicker, blank columns erase what earlier ones left, and\n"
        << "messages fall as highlighted letters: those typed here fall only when the\n"
        << "message rate is above 0.\n"
        << "  </_description>\n"
        << "</screensaver>\n";
    return out.str();
}

}  // namespace zarnek
