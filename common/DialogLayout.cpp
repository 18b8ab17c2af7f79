/*
 * Describes the settings dialog as data and converts between stored settings and what its controls
 * show. Build lays out every control once, in twips, in creation order; DialogControls keeps that
 * list for the whole run, and FindControl finds controls in it by name. Bars take their ranges
 * from the settings table and lists from their entry counts, so ShownValues can fit each stored
 * value to the control that shows it. The other helpers map LetterColor to a list entry and back
 * and read and write the colour dialog's custom colours as text.
 */
#include "common/DialogLayout.h"

#include <cmath>
#include <stdexcept>
#include <variant>

#include "common/LetterColors.h"

namespace zarnek {
namespace {

using K = ControlKind;

// Controls built through this take their names from the settings table rather than repeating them
// here.
const SettingDescription& Setting(std::string_view key) { return kSettings[SettingIndex(key)]; }

// A setting's control name views a whole string literal: its data() ends in a null.
ControlSpec Check(std::string_view key, const char* text, int32_t left, int32_t top, int32_t tab) {
    return {Setting(key).Control.data(), K::CheckBox, text, left, top, 3195, 195, tab};
}

// The kind buttons share one row at top 960 and one size; only the left edge and tab place differ.
ControlSpec CharButton(const char* name, const char* text, int32_t left, int32_t tab) {
    return {name, K::PushLikeCheckBox, text, left, 960, 555, 195, tab, Align::Center};
}

ControlSpec Label(const char* name, const char* text, int32_t left, int32_t top, int32_t width,
                  Align align = Align::Left) {
    return {name, K::Label, text, left, top, width, 255, -1, align};
}

// One bar row: caption, low-end word right-aligned before the bar, the bar, high-end word. The
// last three rows widen the caption and start a narrower low word further right, keeping its right
// edge at 2655 twips.
struct BarRow {
    int32_t Top;
    const char *CaptionName, *Caption, *Key;
    int32_t Tab;
    const char *LowName, *Low, *HighName, *High;
    int32_t CaptionWidth = 1515, LowLeft = 1800, LowWidth = 855;
};

std::vector<ControlSpec> Build() {
    std::vector<ControlSpec> c;
    c.push_back({"labTitle", K::Label, "ZARNEK STYLE SS", 0, 0, 7155, 375, -1, Align::Center, FontKind::Title});
    c.push_back({"labVersion", K::Label, "VER. 3", 5160, 180, 1575, 195, -1, Align::Right, FontKind::Version});
    c.push_back(Check("Alpha", "アルファブレンディングを使用する", 240, 420, 0));
    c.push_back(Check("MostTopWindow", "スクリーンセーバーを常に手前に表示", 240, 660, 1));
    c.push_back(Check("Destroy", "列が一番下に到達しても改行しない", 240, 900, 2));
    c.push_back(Check("CommitSuicide", "文字が一定期間後に必ず消滅する", 3780, 420, 3));
    c.push_back(Check("FromUpperSide", "列は必ず画面上から落ちてくる", 3780, 660, 4));
    c.push_back({"Label1", K::Label, "文字の種類", 3780, 960, 975, 195});
    c.push_back(CharButton("cheChar(0)", "ABC", 4740, 5));
    c.push_back(CharButton("cheChar(1)", "123", 5280, 6));
    c.push_back(CharButton("cheChar(2)", "カナ", 5820, 7));
    c.push_back(CharButton("cheChar(3)", "記号", 6360, 8));
    // The look of the glyphs, one row under their kinds: the colour, with a swatch of it, and the
    // own letters, whose box stands under the kind buttons it greys out while it holds any.
    std::vector<const char*> colours;
    // Named colours in table order, then the last entry, so an entry's index is what
    // LetterColorEntry and LetterColorOfEntry use.
    for (const NamedLetterColor& named : kNamedLetterColors) colours.push_back(named.Japanese.data());
    colours.push_back(kOtherColourEntry);
    c.push_back(Label("Label40", "文字の色", 240, 1200, 855));
    // Max is the last entry's index: five named colours plus the last give 5.
    c.push_back({Setting("LetterColor").Control.data(), K::DropDownList, "", 1095, 1200, 1245, 345, 9, Align::Left,
                 FontKind::Default, 0, static_cast<int32_t>(colours.size()) - 1, 0, 0, colours});
    c.push_back({kLetterColorSwatch, K::Swatch, "", 2400, 1200, 1215, 345, -1, Align::Center});
    c.push_back(Label("Label41", "使う文字", 3780, 1200, 960));
    c.push_back({Setting("OwnLetters").Control.data(), K::Text, "", 4740, 1200, 2175, 345, 10});

    const BarRow rows[] = {
        {1560, "Label2", "画面更新のはやさ", "Speed", 11, "Label19", "はやい", "Label6", "おそい"},
        {1920, "Label3", "列の量", "Volume", 12, "Label18", "すくない", "Label7", "おおい"},
        {2280, "Label4", "文字の幅", "LetterWidth", 13, "Label17", "ちいさい", "Label8", "おおきい"},
        {2640, "Label5", "文字の高さ", "LetterHeight", 14, "Label16", "ちいさい", "Label9", "おおきい"},
        {3000, "Label11", "文字のスカスカ度", "SukaRate", 15, "Label20", "びっしり", "Label10", "すかすか"},
        {3360, "Label13", "文字の点滅の早さ", "ChangeSpeed", 16, "Label21", "はやい", "Label12", "おそい"},
        {3720, "Label15", "列の密度", "FillRate", 17, "Label22", "ちょっと", "Label14", "いっぱい"},
        {4080, "Label24", "メッセージの出現率", "MessageRate", 18, "Label23", "ぜんぜん", "Label25", "かなり"},
        {4440, "Label27", "文字の寿命の長さ", "LifeLength", 19, "Label28", "みじかい", "Label29", "ながい"},
        {4800, "Label30", "文字寿命のばらつき", "LifeLengthError", 20, "Label31", "ぜんぜん", "Label32", "かなり", 1635, 1860, 795},
        {5160, "Label33", "列の最大の長さ", "RowLength", 21, "Label35", "みじかい", "Label34", "ながい", 1635, 1860, 795},
        {5520, "Label38", "列の長さのばらつき", "RowLengthError", 22, "Label37", "ぜんぜん", "Label36", "かなり", 1635, 1860, 795},
    };
    // Each row adds caption, low word, bar and high word in that order; only the bar takes a tab
    // place, and its range and steps come from the setting's Bar description.
    for (const BarRow& r : rows) {
        c.push_back(Label(r.CaptionName, r.Caption, 240, r.Top, r.CaptionWidth));
        c.push_back(Label(r.LowName, r.Low, r.LowLeft, r.Top, r.LowWidth, Align::Right));
        const SettingDescription& bar = Setting(r.Key);
        c.push_back({bar.Control.data(), K::ScrollBar, "", 2640, r.Top, 3435, 255, r.Tab, Align::Left,
                     FontKind::Default, bar.Bar.Min, bar.Bar.Max, bar.Bar.SmallChange, bar.Bar.LargeChange});
        c.push_back(Label(r.HighName, r.High, 6120, r.Top, 795));
    }
    c.push_back(Label("Label26", "表示するメッセージ", 240, 5880, 1755));
    c.push_back({"texMessages", K::MultiLineText, "", 1920, 5880, 5055, 555, 23});
    // The monitor settings fill the free space left of OK and one more row, which OK moves down to.
    c.push_back(Label("Label39", "複数モニター", 240, 6480, 1635));
    const std::vector<const char*> monitors = {"まとめて表示", "モニターごとに表示", "メインモニターのみ"};
    c.push_back({Setting("Monitors").Control.data(), K::DropDownList, "", 1920, 6480, 2400, 345, 24, Align::Left,
                 FontKind::Default, 0, static_cast<int32_t>(monitors.size()) - 1, 0, 0, monitors});
    c.push_back({Setting("ScaleWithDisplay").Control.data(), K::CheckBox, "文字の大きさを表示スケールに合わせる", 240,
                 6840, 4500, 195, 25});
    c.push_back({"CommOK", K::PushButton, "&OK", 5220, 6840, 1755, 255, 26, Align::Center, FontKind::Button});
    return c;
}

}  // namespace

const std::vector<ControlSpec>& DialogControls() {
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const std::vector<ControlSpec> controls = Build();
    return controls;
}

const ControlSpec& FindControl(const std::string& name) {
    // A linear search by name; an unknown name throws std::out_of_range.
    for (const ControlSpec& c : DialogControls())
        if (name == c.Name) return c;
    throw std::out_of_range("no control named " + name);
}

int32_t TwipsToPixels(int32_t twips, int32_t dpi) {
    // lround rounds halves away from zero: 3195 twips at 144 dpi is 319.5 and becomes 320; 7200
    // twips at 96 dpi is 480.
    return static_cast<int32_t>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

std::string VersionCaption(int major, int minor, int revision) {
    return "VER." + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

int32_t LetterColorEntry(std::string_view letterColor) {
    const std::optional<Rgb> colour = ParseRgb(letterColor);
    for (size_t i = 0; i < kNamedLetterColors.size(); ++i) {
        const std::string_view named = kNamedLetterColors[i].Text;
        // Green's empty text matches only an empty stored text; other named colours match by
        // parsed value, so "#ffb000" still picks the "#FFB000" entry. Anything else, readable or
        // not, falls through to the last entry.
        if (named.empty() ? letterColor.empty() : colour && colour == ParseRgb(named)) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(kNamedLetterColors.size());
}

std::optional<std::string> LetterColorOfEntry(int32_t entry) {
    // Entry 0 gives green's empty text; the last entry and anything out of range give nothing.
    if (entry < 0 || entry >= static_cast<int32_t>(kNamedLetterColors.size())) return std::nullopt;
    return std::string(kNamedLetterColors[static_cast<size_t>(entry)].Text);
}

CustomColours ReadCustomColours(std::string_view text) {
    CustomColours colours;
    // Every slot starts white, so a short or partly unreadable text still yields all sixteen.
    colours.fill(0xFFFFFF);
    for (uint32_t& colour : colours) {
        // Words split on spaces only; each fills the next slot even when unreadable, so later
        // colours keep their places, and words past the sixteenth are ignored.
        const size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::string_view word = text.substr(0, text.find(' '));
        text.remove_prefix(word.size());
        // Packs as 0xRRGGBB: "#102030" becomes 0x102030.
        if (const std::optional<Rgb> rgb = ParseRgb(word)) colour = uint32_t{rgb->R} << 16 | uint32_t{rgb->G} << 8 | rgb->B;
    }
    return colours;
}

std::string CustomColoursText(const CustomColours& colours) {
    std::string text;
    for (uint32_t colour : colours) {
        if (!text.empty()) text += ' ';
        text += RgbText({static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)});
    }
    return text;
}

int32_t BarPosition(double value, const ControlSpec& bar) {
    // Only a store edited by other means holds values off the bar; they show at its nearer end.
    if (!(value >= bar.Min)) return bar.Min;  // NaN included
    if (value > bar.Max) return bar.Max;
    return static_cast<int32_t>(std::nearbyint(value));
}

std::string MessagesText(const MessageListType& list) {
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) joined += "\r\n";
        joined += list[i];
    }
    // Index 0 is the empty slot, so {"", "a", "b"} joins to "\r\na\r\nb" and dropping the first
    // two characters leaves "a\r\nb"; with no messages the result is empty.
    return joined.size() >= 2 ? joined.substr(2) : std::string();
}

DialogValues ShownValues(const SaverSettingsRecord& s) {
    DialogValues shown{};
    for (size_t i = 0; i < kSettings.size(); ++i) {
        const SettingDescription& d = kSettings[i];
        auto bar = [&](double value) { return BarPosition(value, FindControl(std::string(d.Control))); };
        auto barOrList = [&](int32_t value) {
            const ControlSpec& list = FindControl(std::string(d.Control));
            // A list does not clamp: a number outside its entries shows the first entry, while a
            // bar shows it at its nearer end.
            if (list.Kind != ControlKind::DropDownList) return bar(value);
            return value >= list.Min && value <= list.Max ? value : list.Min;
        };
        // Field holds a member pointer of the setting's type; the visitor reads it from s. A float
        // is multiplied by 100 before fitting, so 0.25 shows at bar position 25.
        shown[i] = std::visit(
            Overloaded{[&](bool SaverSettingsRecord::*f) { return DialogValue{int32_t{s.*f}}; },
                       [&](int32_t SaverSettingsRecord::*f) {
                           // A number with no control name is passed through unchanged.
                           return DialogValue{d.Control.empty() ? s.*f : barOrList(s.*f)};
                       },
                       [&](float SaverSettingsRecord::*f) { return DialogValue{bar(static_cast<double>(s.*f) * 100)}; },
                       [&](std::string SaverSettingsRecord::*f) { return DialogValue{s.*f}; }},
            d.Field);
    }
    return shown;
}

}  // namespace zarnek
