#include "linux/XscreensaverConfig.h"

#include <cmath>
#include <sstream>
#include <string_view>

#include "linux/Options.h"
#include "startup/SaverSettings.h"

namespace zarnek {
namespace {

// The dialog's captions in English: the row, and the words at the two ends of its bar.
struct Caption {
    std::string_view Key, Label, Low, High;
};
constexpr Caption kCaptions[] = {
    {"Alpha", "Use alpha blending", "", ""},
    {"MostTopWindow", "Always show the saver in front", "", ""},
    {"LetterWidth", "Glyph width", "Small", "Large"},
    {"LetterHeight", "Glyph height", "Small", "Large"},
    {"Volume", "Amount of columns", "Few", "Many"},
    {"Speed", "Screen update speed", "Fast", "Slow"},
    {"SukaRate", "Sparseness", "Packed", "Sparse"},
    {"ChangeSpeed", "Flicker speed", "Fast", "Slow"},
    {"FillRate", "Column density", "A little", "A lot"},
    {"MessageRate", "Message rate", "Never", "Often"},
    {"Destroy", "A column does not wrap at the bottom", "", ""},
    {"Character", "Kinds of glyphs: 1 letters + 2 digits + 4 katakana + 8 symbols", "", ""},
    {"LifeLength", "Glyph lifetime", "Short", "Long"},
    {"LifeLengthError", "Lifetime spread", "None", "Much"},
    {"CommitSuicide", "Glyphs always vanish after a while", "", ""},
    {"RowLength", "Greatest column length", "Short", "Long"},
    {"RowLengthError", "Length spread", "None", "Much"},
    {"FromUpperSide", "Columns always fall from the top", "", ""},
    {"ScaleWithDisplay", "Glyph size follows the display scale", "", ""},
};

const Caption& CaptionOf(std::string_view key) {
    for (const Caption& c : kCaptions)
        if (c.Key == key) return c;
    throw std::logic_error("no caption for a setting");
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
        if (d.IsFlag() || d.Bar.Max <= d.Bar.Min) continue;
        const std::string name = OptionName(d.Key);
        const Caption& c = CaptionOf(d.Key);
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
        if (!d.IsFlag()) continue;
        const std::string name = OptionName(d.Key);
        const bool on = defaults.*std::get<bool SaverSettingsRecord::*>(d.Field);
        out << "    <boolean id=\"" << name << "\" _label=\"" << CaptionOf(d.Key).Label << "\" "
            << (on ? "arg-unset=\"--no-" : "arg-set=\"--") << name << "\"/>\n";
    }
    out << "   </vgroup>\n   <vgroup>\n"
        << "    <number id=\"character\" type=\"spinbutton\" arg=\"--character %\"\n"
        << "            _label=\"" << CaptionOf("Character").Label << "\" low=\"0\" high=\"15\" default=\""
        << defaults.Character << "\"/>\n"
        << "    <string id=\"message\" _label=\"Message\" arg=\"--message %\"/>\n"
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
