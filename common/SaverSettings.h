#pragma once
// The process-wide settings record and message list, and the store they are read from.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/MessageList.h"

namespace zarnek {

// One field per settings key, named as the key. Volume and Speed hold the stored integer / 100.
// The initial values are the defaults for keys that are not stored.
struct SaverSettingsRecord {
    bool Alpha = true;
    bool MostTopWindow = false;
    int32_t LetterWidth = 16;
    int32_t LetterHeight = 16;
    float Volume = 1.0f;
    float Speed = 1.0f;
    int32_t SukaRate = 0;
    int32_t ChangeSpeed = 500;
    int32_t FillRate = 50;
    int32_t MessageRate = 0;
    bool Destroy = false;
    int32_t Character = 15;
    bool CommitSuicide = false;
    int32_t LifeLength = 30;
    int32_t LifeLengthError = 10;
    int32_t RowLength = 1000;
    int32_t RowLengthError = 100;
    bool FromUpperSide = false;
    // How several monitors are used: 0 one rain across all, 1 a rain of its own on each, 2 the
    // main monitor only. Any other stored number means 0.
    int32_t Monitors = 0;
    // Glyph sizes follow the display's scale (effective DPI / 96).
    bool ScaleWithDisplay = false;
    // The glyphs' colour, "#RRGGBB"; empty for the pictures' own green (common/LetterColors.h).
    std::string LetterColor = {};
    // The characters the rain is made of, UTF-8; empty for the kinds that Character picks
    // (common/GlyphCodes.h).
    std::string OwnLetters = {};
};

// Where a setting lives in the record; its type gives the stored form: a flag "True" or
// "False", an integer in decimal, a real in hundredths ("100" is 1.0), a text as it stands.
using SettingField = std::variant<bool SaverSettingsRecord::*, int32_t SaverSettingsRecord::*,
                                  float SaverSettingsRecord::*, std::string SaverSettingsRecord::*>;

// A scroll bar's ends and steps.
struct BarRange {
    int32_t Min = 0, Max = 0, SmallChange = 0, LargeChange = 0;
};

// A setting's caption in English, as xscreensaver's settings program shows it: the row's text and,
// for a setting on a scroll bar, the words at the bar's low and high ends.
struct EnglishCaption {
    std::string_view Label, Low = {}, High = {};
};

struct SettingDescription {
    std::string_view Key;
    SettingField Field;
    // The dialog's check box, scroll bar, drop-down list or text box; empty for Character, which
    // has four buttons.
    std::string_view Control;
    int32_t SaveRank;  // place in the order in which the dialog saves
    // What the setting does, in English, for users who cannot read the dialog.
    std::string_view Meaning;
    EnglishCaption Caption;
    BarRange Bar = {};  // for a setting shown on a scroll bar

    constexpr bool IsFlag() const { return std::holds_alternative<bool SaverSettingsRecord::*>(Field); }
    constexpr bool IsText() const { return std::holds_alternative<std::string SaverSettingsRecord::*>(Field); }
};

// For std::visit on a SettingField: one lambda per field type.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang before 17).
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Every setting, in the order of reading.
inline constexpr std::array<SettingDescription, 22> kSettings{{
    {"Alpha", &SaverSettingsRecord::Alpha, "cheAlphaBlend", 0,
     "Glyphs fade in and out by alpha blending", {"Use alpha blending"}},
    {"MostTopWindow", &SaverSettingsRecord::MostTopWindow, "cheUseMostTopWindow", 1,
     "The full-screen window stays in front of every other window", {"Always show the saver in front"}},
    {"LetterWidth", &SaverSettingsRecord::LetterWidth, "scrLetterWidth", 4,
     "Width of one glyph on screen, in pixels", {"Glyph width", "Small", "Large"}, {4, 32, 1, 2}},
    {"LetterHeight", &SaverSettingsRecord::LetterHeight, "scrLetterHeight", 5,
     "Height of one glyph on screen, in pixels", {"Glyph height", "Small", "Large"}, {4, 32, 1, 2}},
    {"Volume", &SaverSettingsRecord::Volume, "scrVolume", 3,
     "Amount of falling columns (100 is the normal amount)", {"Amount of columns", "Few", "Many"}, {0, 700, 1, 25}},
    {"Speed", &SaverSettingsRecord::Speed, "scrSpeed", 2,
     "Frame period: 50 + Speed / 2 milliseconds (100 gives 10 frames a second; larger is slower)",
     {"Screen update speed", "Fast", "Slow"}, {-50, 300, 1, 20}},
    {"SukaRate", &SaverSettingsRecord::SukaRate, "scrSukaRate", 6,
     "Sparseness: chance in percent that a flickering glyph turns blank",
     {"Sparseness", "Packed", "Sparse"}, {0, 100, 1, 10}},
    {"ChangeSpeed", &SaverSettingsRecord::ChangeSpeed, "scrChangeSpeed", 7,
     "Least time between two flickers of one glyph, in milliseconds (smaller flickers faster)",
     {"Flicker speed", "Fast", "Slow"}, {0, 2000, 10, 100}},
    {"FillRate", &SaverSettingsRecord::FillRate, "scrFillRate", 8,
     "Column density: share in percent of columns that write glyphs (the others erase)",
     {"Column density", "A little", "A lot"}, {0, 100, 1, 10}},
    {"MessageRate", &SaverSettingsRecord::MessageRate, "scrMessageRate", 9,
     "Chance per thousand that a column holding a message shows it",
     {"Message rate", "Never", "Often"}, {0, 1000, 1, 100}},
    {"Destroy", &SaverSettingsRecord::Destroy, "cheDestroy", 11,
     "A column that reaches the bottom starts over instead of going on in the next column",
     {"A column does not wrap at the bottom"}},
    {"Character", &SaverSettingsRecord::Character, "", 10,
     "Kinds of glyphs (bit mask): 1 letters ABC, 2 digits 123, 4 katakana, 8 symbols; 0 or 15 all",
     {"Kinds of glyphs"}},
    {"LifeLength", &SaverSettingsRecord::LifeLength, "scrLifeLength", 13,
     "Glyph lifetime, in frames", {"Glyph lifetime", "Short", "Long"}, {5, 100, 1, 10}},
    {"LifeLengthError", &SaverSettingsRecord::LifeLengthError, "scrLifeLengthError", 14,
     "Spread of the glyph lifetime, in percent of the lifetime", {"Lifetime spread", "None", "Much"}, {0, 50, 1, 10}},
    {"CommitSuicide", &SaverSettingsRecord::CommitSuicide, "cheCommitSuicide", 12,
     "Every glyph vanishes by itself when its lifetime is over", {"Glyphs always vanish after a while"}},
    {"RowLength", &SaverSettingsRecord::RowLength, "scrRowLength", 15,
     "Greatest column length, in glyphs", {"Greatest column length", "Short", "Long"}, {0, 2000, 1, 10}},
    {"RowLengthError", &SaverSettingsRecord::RowLengthError, "scrRowLengthError", 16,
     "Spread of the column length, in percent of the length", {"Length spread", "None", "Much"}, {0, 100, 1, 10}},
    {"FromUpperSide", &SaverSettingsRecord::FromUpperSide, "cheFromUpperSide", 17,
     "Every column starts falling from the top of the screen", {"Columns always fall from the top"}},
    {"Monitors", &SaverSettingsRecord::Monitors, "cmbMonitors", 18,
     "How several monitors are used: 0 one rain across all of them, 1 a rain of its own on each, 2 the main "
     "monitor only (the others stay black); any other stored number means 0",
     {"Several monitors"}},
    {"ScaleWithDisplay", &SaverSettingsRecord::ScaleWithDisplay, "cheScaleWithDisplay", 19,
     "Glyph width and height are multiplied by the display's scale (at 200 % a 16-pixel glyph is 32 pixels); a "
     "preview keeps its own size",
     {"Glyph size follows the display scale"}},
    {"LetterColor", &SaverSettingsRecord::LetterColor, "cmbLetterColor", 20,
     "Colour of the glyphs as #RRGGBB (hexadecimal red, green and blue); the highlighted glyph is the same "
     "colour mixed toward white; empty for the pictures' own green",
     {"Glyph colour"}},
    {"OwnLetters", &SaverSettingsRecord::OwnLetters, "txtOwnLetters", 21,
     "The characters the rain is made of, any script (repeats count once); while it holds any, the kinds of "
     "glyphs are not used; empty for the kinds",
     {"Own characters"}},
}};

// Every setting has its English caption, and a bar its two end words.
constexpr bool EveryCaptionGiven() {
    for (const SettingDescription& d : kSettings) {
        if (d.Caption.Label.empty()) return false;
        if (d.Bar.Max > d.Bar.Min && (d.Caption.Low.empty() || d.Caption.High.empty())) return false;
    }
    return true;
}
static_assert(EveryCaptionGiven(), "a setting lacks its English caption");

// The kinds of glyphs, one bit of Character each, in the order of the dialog's buttons.
struct GlyphKind {
    int32_t Bit;
    std::string_view Name;     // lower case, one word
    std::string_view Caption;  // English
};
inline constexpr std::array<GlyphKind, 4> kGlyphKinds{{
    {1, "letters", "Latin letters (ABC)"},
    {2, "digits", "Digits (123)"},
    {4, "katakana", "Half-width katakana"},
    {8, "symbols", "Symbols"},
}};
// Character 0 shows every kind, as all four bits do.
inline constexpr int32_t kAllGlyphKinds = 15;

// Texts are UTF-8. The application name is fixed by each store; sections and keys are given here.
class SettingsStore {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    virtual ~SettingsStore() = default;
    // The stored text, or `fallback` when the key or the section does not exist.
    virtual std::string Read(std::string_view section, std::string_view key,
                             std::string_view fallback) = 0;
    virtual void Write(std::string_view section, std::string_view key, std::string_view text) = 0;
    // False when the section did not exist or could not be removed.
    virtual bool DeleteSection(std::string_view section) = 0;
    // The section's entries in the order in which they were first written.
    virtual Entries ListSection(std::string_view section) = 0;
};

// The frame period of a Speed setting, in milliseconds: 100 at the default Speed of 1.
constexpr double FramePeriod(double Speed) { return 50 + 50 * Speed; }

}  // namespace zarnek
