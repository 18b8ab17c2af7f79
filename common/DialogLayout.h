#pragma once
// The settings dialog's controls as designed: kinds, texts, places in twips, tab order, ranges
// and fonts; and the conversions between the dialog's controls and the settings.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Settings.h"

namespace zarnek {

// Text is a one-line text box; a Swatch shows a colour with its #RRGGBB.
enum class ControlKind { Label, CheckBox, PushLikeCheckBox, ScrollBar, DropDownList, MultiLineText, PushButton, Text, Swatch };
enum class Align { Left, Center, Right };
enum class FontKind { Default, Title, Version, Button };

struct ControlSpec {
    const char* Name;
    ControlKind Kind;
    const char* Text;  // UTF-8
    int32_t Left, Top, Width, Height;  // twips
    int32_t Tab = -1;  // place in the tab order; -1 for labels
    Align Alignment = Align::Left;
    FontKind Font = FontKind::Default;
    int32_t Min = 0, Max = 0, SmallChange = 0, LargeChange = 0;
    // A drop-down list's entries (UTF-8), top first; the setting is the entry's place, Min to Max.
    std::vector<const char*> Items = {};
};

inline constexpr int32_t kClientWidthTwips = 7200;
// Two rows taller than the first design: the monitor settings beside OK, the glyphs' colour and
// own letters under their kinds.
inline constexpr int32_t kClientHeightTwips = 7155;

// The colour list's last entry, after the named colours: any colour, from the system's colour
// dialog.
inline constexpr const char* kOtherColourEntry = "その他…";
// The swatch beside the colour list.
inline constexpr const char* kLetterColorSwatch = "labLetterColor";

// Every control in creation order, which is also the tab order of those that take the focus.
const std::vector<ControlSpec>& DialogControls();
const ControlSpec& FindControl(const std::string& name);

// Twips to pixels at `dpi` dots per inch (1440 twips to the inch), to the nearest pixel.
int32_t TwipsToPixels(int32_t twips, int32_t dpi);

// "VER." major "." minor "." revision.
std::string VersionCaption(int major, int minor, int revision);

// A setting shown on a bar: nearest integer, ties to even, within the bar's range.
int32_t BarPosition(double value, const ControlSpec& bar);

// The message box's text: the messages one per line, CR LF between them.
std::string MessagesText(const MessageListType& list);

// The colour list's entry for a stored LetterColor: its named colour's, else the last (any
// other colour).
int32_t LetterColorEntry(std::string_view letterColor);
// The LetterColor a named entry stores; nothing for the last entry, whose colour the system's
// colour dialog gives.
std::optional<std::string> LetterColorOfEntry(int32_t entry);

// The system colour dialog's 16 custom colours, kept beside the settings as one text of
// "#RRGGBB" words (0xRRGGBB each here); an entry missing or unreadable is white, as the dialog's
// own are at first.
using CustomColours = std::array<uint32_t, 16>;
inline constexpr std::string_view kCustomColoursKey = "CustomColors";  // in the settings' section
CustomColours ReadCustomColours(std::string_view text);
std::string CustomColoursText(const CustomColours& colours);

// What the dialog shows for each setting: a flag 0 or 1, a bar's position (Speed and Volume
// times 100), a list's entry (the first for a number that names none), the Character mask, a
// text setting's text.
DialogValues ShownValues(const SaverSettingsRecord& s);

}  // namespace zarnek
