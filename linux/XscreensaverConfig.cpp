#include "linux/XscreensaverConfig.h"

#include <cmath>
#include <sstream>
#include <string_view>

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
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n"
        << "<screensaver name=\"zarnekstyle\" _label=\"ZarnekStyle\">\n\n"
        << "  <command arg=\"--root\"/>\n\n"
        << "  <hgroup>\n   <vgroup>\n";
    size_t sliders = 0;
    for (const SettingDescription& d : kSettings) {
        // Only the bars: the glyph kinds come as check boxes below, and xscreensaver gives each monitor a
        // window of its own, so the monitor choice has nothing to act on.
        if (d.IsFlag() || d.Bar.Max <= d.Bar.Min) continue;
        const std::string name = OptionName(d.Key);
        const EnglishCaption& c = d.Caption;
        const long fallback = std::visit(
            Overloaded{[&](bool SaverSettingsRecord::*) { return 0L; },
                       [&](int32_t SaverSettingsRecord::*f) { return static_cast<long>(defaults.*f); },
                       [&](float SaverSettingsRecord::*f) { return std::lround(defaults.*f * 100.0); }},
            d.Field);
        // Two columns of sliders, as the other hacks lay them out.
        if (sliders++ == 6) out << "   </vgroup>\n   <vgroup>\n";
        out << "    <number id=\"" << name << "\" type=\"slider\" arg=\"--" << name << " %\"\n"
            << "            _label=\"" << c.Label << "\" _low-label=\"" << c.Low << "\" _high-label=\"" << c.High
            << "\"\n            low=\"" << d.Bar.Min << "\" high=\"" << d.Bar.Max << "\" default=\"" << fallback
            << "\"/>\n";
    }
    out << "   </vgroup>\n  </hgroup>\n\n  <hgroup>\n   <vgroup>\n";
    for (const SettingDescription& d : kSettings) {
        // Always in front acts on the program's own window only, never on xscreensaver's.
        if (!d.IsFlag() || d.Key == "MostTopWindow") continue;
        CheckBox(out, OptionName(d.Key), d.Caption.Label, defaults.*std::get<bool SaverSettingsRecord::*>(d.Field));
    }
    out << "    <boolean id=\"showfps\" _label=\"Show frame rate\" arg-set=\"--fps\"/>\n";
    out << "   </vgroup>\n   <vgroup>\n";
    // The kinds shown by default are all of them.
    static_assert(SaverSettingsRecord{}.Character == kAllGlyphKinds);
    for (const GlyphKind& k : kGlyphKinds) CheckBox(out, k.Name, k.Caption, true);
    out << "    <string id=\"message\" _label=\"Message\" arg=\"--message %\"/>\n"
        << "    <file id=\"messages\" _label=\"Message file (one per line)\" arg=\"--messages %\"/>\n"
        << "   </vgroup>\n  </hgroup>\n\n"
        << "  <_description>\n"
        << "Green digital rain: falling columns of Latin letters, digits, symbols and\n"
        << "mirrored half-width katakana. New glyphs appear highlighted and fade to\n"
        << "green, glyphs flicker, blank columns erase what earlier ones left, and\n"
        << "messages fall as highlighted letters.\n"
        << "  </_description>\n"
        << "</screensaver>\n";
    return out.str();
}

}  // namespace zarnek
