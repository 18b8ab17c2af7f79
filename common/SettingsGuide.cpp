/*
 * Builds a guide of the settings from the dialog layout in DialogControls() and from kSettings,
 * pairing a control with its setting by the Control name and a caption with a control by sharing
 * the same Top. SettingsGuide produces rows in the dialog's control order, with Character's push
 * buttons as a single row and text settings the dialog lacks at the end. ControlTips rebuilds
 * those rows to word each control's tip, and a caption takes the tip of the control it speaks of.
 * The last two functions render rows as a Markdown table or as indented plain text.
 */
#include "common/SettingsGuide.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "common/DialogLayout.h"
#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "common/SaverSettings.h"
#include "common/Version.h"

namespace zarnek {
namespace {

// Settings with an empty Control are skipped, so Character is never matched, not even by a control
// whose name is empty.
const SettingDescription* SettingShownBy(std::string_view control) {
    for (const SettingDescription& d : kSettings)
        if (!d.Control.empty() && d.Control == control) return &d;
    return nullptr;
}

// The labels on a control's line of the dialog, left to right.
// The control a caption speaks of: the first control after it on its line, or for a caption after
// every control of its line (a bar's high end) the last one; none for a line without controls.
// Several settings may share a line.
const ControlSpec* CaptionedControl(const ControlSpec& label) {
    // Only controls with exactly the same Top count. The nearest control to the right is
    // preferred; for a label at Left 300, right of a bar at Left 100, nothing lies after it, so
    // the bar is chosen.
    const ControlSpec *after = nullptr, *before = nullptr;
    for (const ControlSpec& c : DialogControls()) {
        if (c.Kind == ControlKind::Label || c.Top != label.Top) continue;
        if (c.Left > label.Left && (!after || c.Left < after->Left)) after = &c;
        if (c.Left < label.Left && (!before || c.Left > before->Left)) before = &c;
    }
    return after ? after : before;
}

// The captions that speak of `control`, left to right.
std::vector<const ControlSpec*> LabelsBeside(const ControlSpec& control) {
    // Calls CaptionedControl for every label, so the work grows with the square of the number of
    // controls.
    std::vector<const ControlSpec*> labels;
    for (const ControlSpec& c : DialogControls())
        if (c.Kind == ControlKind::Label && CaptionedControl(c) == &control) labels.push_back(&c);
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->Left < b->Left; });
    return labels;
}

// Renders the record's built-in default as the guide shows it: "on" or "off", an integer, a real
// in hundredths (Speed 1.0 gives "100"), or "empty".
std::string DefaultText(const SettingDescription& d) {
    const SaverSettingsRecord defaults;
    return std::visit(Overloaded{[&](bool SaverSettingsRecord::*f) { return std::string(defaults.*f ? "on" : "off"); },
                                 [&](int32_t SaverSettingsRecord::*f) { return std::to_string(defaults.*f); },
                                 [&](float SaverSettingsRecord::*f) {
                                     return std::to_string(std::lround(static_cast<double>(defaults.*f) * 100));
                                 },
                                 [&](std::string SaverSettingsRecord::*f) {
                                     return (defaults.*f).empty() ? std::string("empty") : defaults.*f;
                                 }},
                      d.Field);
}

// std::to_string writes six decimals, so trailing zeros and then a bare point are cut: "25.000000"
// gives "25", and "75.500000" gives "75.5".
std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// Labels right of the bar give the high word, and the first label left of it gives the caption.
// Any later label on the left becomes the low word, a later one overwriting an earlier one. The
// range comes from the control, not from kSettings' Bar.
SettingsGuideRow BarRow(const ControlSpec& bar, const SettingDescription& d) {
    std::string caption, low, high;
    for (const ControlSpec* label : LabelsBeside(bar)) {
        if (label->Left > bar.Left)
            high = label->Text;
        else if (caption.empty())
            caption = label->Text;
        else
            low = label->Text;
    }
    std::string range = std::to_string(bar.Min) + " to " + std::to_string(bar.Max);
    if (std::holds_alternative<float SaverSettingsRecord::*>(d.Field)) {
        range += " (100 stands for 1.0)";
        // For Speed's bar of -50 to 300, FramePeriod(-0.5) = 25 and FramePeriod(3) = 200, giving
        // "a frame every 25 to 200 ms".
        if (d.Key == "Speed")
            range += ": a frame every " + Number(FramePeriod(bar.Min / 100.0)) + " to " +
                     Number(FramePeriod(bar.Max / 100.0)) + " ms";
    }
    return {std::string(d.Key), caption + " (" + low + " / " + high + ")", std::string(d.Meaning), range,
            DefaultText(d)};
}

// The character kinds: four push buttons after their caption, each adding its bit to the mask.
SettingsGuideRow CharacterRow(const ControlSpec& first) {
    // Every push-like button in the layout gets the next doubled bit, so four buttons give 1, 2,
    // 4, 8 and a range of 0 to 15. The first button's line must carry a caption, since front() is
    // taken.
    const SettingDescription& d = kSettings[SettingIndex("Character")];
    std::string buttons, bits;
    int bit = 1;
    for (const ControlSpec& c : DialogControls()) {
        if (c.Kind != ControlKind::PushLikeCheckBox) continue;
        buttons += (buttons.empty() ? "" : " / ") + std::string(c.Text);
        bits += (bits.empty() ? "" : ", ") + std::string(c.Text) + " " + std::to_string(bit);
        bit *= 2;
    }
    std::string caption = LabelsBeside(first).front()->Text;
    return {std::string(d.Key), caption + " (" + buttons + ")", std::string(d.Meaning),
            "0 to " + std::to_string(bit - 1) + ", the sum of the pressed buttons: " + bits, DefaultText(d)};
}

// A list's entries, each standing for its place in the list.
SettingsGuideRow ListRow(const ControlSpec& list, const SettingDescription& d) {
    // Entry i stands for the value list.Min + i; with Min 0, the first entry is 0.
    std::string entries, places;
    for (size_t i = 0; i < list.Items.size(); ++i) {
        entries += (i ? " / " : "") + std::string(list.Items[i]);
        places += (i ? ", " : "") + std::string(list.Items[i]) + " " + std::to_string(list.Min + static_cast<int32_t>(i));
    }
    return {std::string(d.Key), std::string(LabelsBeside(list).front()->Text) + " (" + entries + ")",
            std::string(d.Meaning),
            std::to_string(list.Min) + " to " + std::to_string(list.Max) + ", the chosen entry: " + places,
            DefaultText(d)};
}

// A text setting: its caption where the dialog shows it, else its English one.
SettingsGuideRow TextRow(const SettingDescription& d) {
    // The English caption is kept unless the dialog has the control with at least one caption on
    // its line; the last such control wins.
    std::string caption(d.Caption.Label);
    for (const ControlSpec& c : DialogControls())
        if (c.Name == d.Control && !LabelsBeside(c).empty()) caption = LabelsBeside(c).front()->Text;
    std::string range;
    if (d.Key == "LetterColor") {
        range = "#RRGGBB, hexadecimal; the named colours:";
        // The separator is a single space only for entries whose Name equals the first entry's,
        // and ", " for the rest.
        for (const NamedLetterColor& n : kNamedLetterColors)
            range += std::string(n.Name == kNamedLetterColors.front().Name ? " " : ", ") + std::string(n.Japanese) +
                     " " + std::string(n.Name) + " " + (n.Text.empty() ? "(empty)" : std::string(n.Text));
    } else {
        range = "any printable characters; at most " + std::to_string(kFreeGlyphCodes) +
                " outside the glyph pictures, counted with the messages' letters outside them";
    }
    return {std::string(d.Key), caption, std::string(d.Meaning), range, DefaultText(d)};
}

}  // namespace

// A text setting gets TextRow whatever its control kind, and is tested before the kind checks.
// Only the first push-like button yields the Character row, and controls of any other kind or
// without a setting give no row.
std::vector<SettingsGuideRow> SettingsGuide() {
    std::vector<SettingsGuideRow> rows;
    bool characterShown = false;
    for (const ControlSpec& c : DialogControls()) {
        const SettingDescription* d = SettingShownBy(c.Name);
        if (d && d->IsText())
            rows.push_back(TextRow(*d));
        else if (c.Kind == ControlKind::CheckBox && d)
            rows.push_back({std::string(d->Key), c.Text, std::string(d->Meaning), "on or off", DefaultText(*d)});
        else if (c.Kind == ControlKind::ScrollBar && d)
            rows.push_back(BarRow(c, *d));
        else if (c.Kind == ControlKind::DropDownList && d)
            rows.push_back(ListRow(c, *d));
        else if (c.Kind == ControlKind::PushLikeCheckBox && !characterShown) {
            rows.push_back(CharacterRow(c));
            characterShown = true;
        }
    }
    // Text settings the dialog does not show come last.
    for (const SettingDescription& d : kSettings) {
        // A text setting counts as shown when any control carries its Control name; otherwise its
        // row goes after every dialog row.
        const bool shown = std::any_of(DialogControls().begin(), DialogControls().end(),
                                       [&](const ControlSpec& c) { return c.Name == d.Control; });
        if (d.IsText() && !shown) rows.push_back(TextRow(d));
    }
    return rows;
}

std::vector<ControlTip> ControlTips() {
    // The rows are built once and searched by key; a key with no row gives an empty tip.
    const std::vector<SettingsGuideRow> rows = SettingsGuide();
    auto settingTip = [&](std::string_view key) -> std::string {
        for (const SettingsGuideRow& r : rows)
            if (r.Key == key)
                return r.Key + ": " + r.Meaning + ".\nRange: " + r.Range + ". Default: " + r.Default + ".";
        return {};
    };
    // What a control says by itself; empty for a caption, which explains what stands on its line.
    auto ownTip = [&](const ControlSpec& c) -> std::string {
        // A control tied to a setting takes that setting's tip before its kind is considered.
        if (const SettingDescription* d = SettingShownBy(c.Name)) return settingTip(d->Key);
        switch (c.Kind) {
            case ControlKind::PushLikeCheckBox: return settingTip("Character");
            case ControlKind::Swatch: return settingTip("LetterColor");
            case ControlKind::MultiLineText:
                return "Messages: text that falls as highlighted letters, one message a line. Only lines of "
                       "printable ASCII are shown, and only when MessageRate is above 0.";
            case ControlKind::PushButton:
                return "Stores every setting and closes the dialog, as the close button does; there is no "
                       "Cancel. Changes take effect the next time the saver starts.";
            default: return {};
        }
    };
    std::vector<ControlTip> tips;
    for (const ControlSpec& c : DialogControls()) {
        std::string text = ownTip(c);
        // A caption with no tip of its own takes the tip of the control it speaks of, found by
        // CaptionedControl.
        if (c.Kind == ControlKind::Label && text.empty()) {
            if (const ControlSpec* captioned = CaptionedControl(c)) text = ownTip(*captioned);
        }
        // The title band stands alone on its lines.
        if (text.empty() && c.Font != FontKind::Default)
            text = "ZarnekStyle " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
                   std::to_string(kVersionRevision) + " settings. Point at a control, or tab to it, for what it does.";
        // Controls that end with no text get no tip entry at all.
        if (!text.empty()) tips.push_back({c.Name, text});
    }
    return tips;
}

std::string SettingsGuideMarkdown(const std::vector<SettingsGuideRow>& rows) {
    // Cell texts are inserted as they stand, and only the key is set in code style.
    std::string text = "| Setting | Dialog caption | Meaning | Range | Default |\n|---|---|---|---|---|\n";
    for (const SettingsGuideRow& r : rows)
        text += "| `" + r.Key + "` | " + r.Caption + " | " + r.Meaning + " | " + r.Range + " | " + r.Default + " |\n";
    return text;
}

// A blank line is placed between entries, but not before the first one.
std::string SettingsGuideText(const std::vector<SettingsGuideRow>& rows) {
    std::string text;
    for (const SettingsGuideRow& r : rows) {
        if (!text.empty()) text += "\n";
        text += r.Key + ": " + r.Caption + "\n    " + r.Meaning + "\n    Range: " + r.Range + ". Default: " +
                r.Default + ".\n";
    }
    return text;
}

}  // namespace zarnek
