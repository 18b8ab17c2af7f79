/*
 * Checks the settings dialog's control table and the values it shows. Controls are placed in twips
 * and turned into pixels by the screen's dpi. Creation order in the table must match tab order.
 * The dialog also turns settings into scroll bar positions, list entries and check states.
 * Colours, custom colour lists, message text and the version caption are turned to and from their
 * stored text.
 */
#include "common/DialogLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace zarnek {
namespace {

TEST(DialogLayout, TwipsKeepTheirSizeInInches) {
    // With 1440 twips to an inch, one pixel at 96 dpi is 15 twips, so 3435 twips gives 229 pixels.
    // 195 twips at 120 dpi comes to 16.25, which is expected as 16.
    EXPECT_EQ(TwipsToPixels(kClientWidthTwips, 96), 480);
    EXPECT_EQ(TwipsToPixels(kClientHeightTwips, 96), 477);
    EXPECT_EQ(TwipsToPixels(3435, 96), 229);
    EXPECT_EQ(TwipsToPixels(7200, 144), 720);
    EXPECT_EQ(TwipsToPixels(195, 120), 16);
}

TEST(DialogLayout, TableHoldsEveryControlOnceWithItsTabPlace) {
    const auto& controls = DialogControls();
    // Controls with a negative Tab take no tab stop and are skipped. The others must count 0 to 26
    // in table order.
    std::vector<int> tabs;
    for (const auto& c : controls)
        if (c.Tab >= 0) tabs.push_back(c.Tab);
    ASSERT_EQ(tabs.size(), 27u);
    for (int i = 0; i < 27; ++i) EXPECT_EQ(tabs[static_cast<size_t>(i)], i) << "creation order is tab order";
    EXPECT_EQ(FindControl("scrChangeSpeed").SmallChange, 10);
    EXPECT_EQ(FindControl("scrVolume").LargeChange, 25);
    EXPECT_EQ(FindControl("Label35").Left, 1860);
    EXPECT_EQ(FindControl("Label33").Width, 1635);
    EXPECT_EQ(FindControl("cmbMonitors").Tab, FindControl("texMessages").Tab + 1);
    EXPECT_EQ(FindControl("cmbLetterColor").Tab, FindControl("cheChar(3)").Tab + 1) << "the look after the kinds";
    EXPECT_EQ(FindControl("txtOwnLetters").Tab, FindControl("cmbLetterColor").Tab + 1);
    // A name missing from the table throws instead of returning some default control.
    EXPECT_THROW(FindControl("nothing"), std::out_of_range);
}

// The monitor settings and OK share the bottom rows: each lies within the client area and
// clear of every other control, and OK alone moved.
TEST(DialogLayout, BottomRowsHoldTheMonitorSettingsBesideOk) {
    // Rectangles are half-open, so controls that merely touch at an edge do not count as
    // overlapping.
    auto overlap = [](const ControlSpec& a, const ControlSpec& b) {
        return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
               b.Top < a.Top + a.Height;
    };
    for (const char* name : {"Label39", "cmbMonitors", "cheScaleWithDisplay", "CommOK"}) {
        const ControlSpec& placed = FindControl(name);
        SCOPED_TRACE(name);
        EXPECT_GE(placed.Left, 0);
        EXPECT_LE(placed.Left + placed.Width, kClientWidthTwips);
        EXPECT_LE(placed.Top + placed.Height, kClientHeightTwips);
        for (const ControlSpec& other : DialogControls())
            if (other.Name != placed.Name) {
                EXPECT_FALSE(overlap(placed, other)) << other.Name;
            }
    }
    const ControlSpec& ok = FindControl("CommOK");
    EXPECT_EQ(ok.Left, 5220);
    EXPECT_EQ(ok.Width, 1755);
    // The space left below OK must be 6435 - (6120 + 255) = 60 twips.
    EXPECT_EQ(kClientHeightTwips - (ok.Top + ok.Height), 6435 - (6120 + 255)) << "the margin below OK";
    const ControlSpec& list = FindControl("cmbMonitors");
    EXPECT_EQ(std::string(list.Items.at(1)), "モニターごとに表示");
    EXPECT_EQ(list.Max, 2);
}

TEST(DialogLayout, BarPositionRoundsAndClamps) {
    const ControlSpec& speed = FindControl("scrSpeed");
    // From these cases, scrSpeed runs from -50 to 300. Values are rounded, so 100.5 lands on 100,
    // and out-of-range values are clamped. NaN goes to the bottom of the range.
    EXPECT_EQ(BarPosition(0.75 * 100, speed), 75);
    EXPECT_EQ(BarPosition(-0.5f * 100.0, speed), -50);
    EXPECT_EQ(BarPosition(100.5, speed), 100);
    EXPECT_EQ(BarPosition(1e30, speed), 300);
    EXPECT_EQ(BarPosition(-1e30, speed), -50);
    EXPECT_EQ(BarPosition(std::nan(""), speed), -50);
}

TEST(DialogLayout, ShownValuesOfEverySetting) {
    SaverSettingsRecord s;
    // Speed and Volume are shown multiplied by 100, so 0.75 becomes 75 and 7 becomes 700. A width
    // the bar cannot show is expected as 32. Fields left unset are expected at the values listed
    // below, and booleans show as 0 or 1.
    s.Speed = 0.75f;  // stored "75"
    s.Volume = 7.0f;
    s.LetterWidth = 99;  // off the bar
    s.Character = 6;
    s.Alpha = false;
    s.Destroy = true;
    s.Monitors = 2;
    s.ScaleWithDisplay = true;
    const DialogValues shown = ShownValues(s);
    for (auto [key, value] : {std::pair{"Speed", 75}, {"Volume", 700}, {"LetterWidth", 32}, {"LetterHeight", 16},
                              {"Character", 6}, {"Alpha", 0}, {"Destroy", 1}, {"ChangeSpeed", 500},
                              {"RowLength", 1000}, {"LifeLength", 30}, {"Monitors", 2}, {"ScaleWithDisplay", 1}})
        EXPECT_EQ(shown[SettingIndex(key)], DialogValue{value}) << key;
    for (int32_t unknown : {3, -1, INT32_MAX}) {
        s.Monitors = unknown;
        EXPECT_EQ(ShownValues(s)[SettingIndex("Monitors")], DialogValue{0}) << "a number that names no entry shows the first";
    }
}

// The look row lies under the kind buttons, within the client area and clear of every other
// control.
TEST(DialogLayout, TheLookRowFitsUnderTheKinds) {
    auto overlap = [](const ControlSpec& a, const ControlSpec& b) {
        return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
               b.Top < a.Top + a.Height;
    };
    for (const char* name : {"Label40", "cmbLetterColor", "labLetterColor", "Label41", "txtOwnLetters"}) {
        const ControlSpec& placed = FindControl(name);
        SCOPED_TRACE(name);
        // Every control of the look row sits at the same Top, 1200 twips.
        EXPECT_EQ(placed.Top, 1200);
        EXPECT_LE(placed.Left + placed.Width, kClientWidthTwips);
        for (const ControlSpec& other : DialogControls())
            if (other.Name != std::string(name)) {
                EXPECT_FALSE(overlap(placed, other)) << other.Name;
            }
    }
    const ControlSpec& box = FindControl("txtOwnLetters");
    EXPECT_EQ(box.Left, FindControl("cheChar(0)").Left);
    // The own-letters box spans exactly from the left edge of the first kind button to the right
    // edge of the fourth.
    EXPECT_EQ(box.Left + box.Width, FindControl("cheChar(3)").Left + FindControl("cheChar(3)").Width);
    const ControlSpec& colours = FindControl("cmbLetterColor");
    ASSERT_EQ(colours.Items.size(), 6u);
    EXPECT_EQ(std::string(colours.Items.front()), "緑");
    EXPECT_EQ(std::string(colours.Items.back()), "その他…");
    // At 96 dpi the dialog and its frame fit a 1024 x 768 screen with room for the task bar.
    EXPECT_LE(TwipsToPixels(kClientHeightTwips, 96) + 60, 768);
}

TEST(DialogLayout, ColourEntriesAndCustomColours) {
    struct Case {
        const char* stored;
        int32_t entry;
    };
    // An empty text is entry 0. Named colours match hex case-insensitively. Any other readable
    // colour picks entry 5, the last one.
    for (Case c : {Case{"", 0}, Case{"#FFB000", 1}, Case{"#ffb000", 1}, Case{"#4090FF", 2}, Case{"#E0E0E0", 4},
                   Case{"#123456", 5}, Case{"#1E8C23", 5}})
        EXPECT_EQ(LetterColorEntry(c.stored), c.entry) << c.stored;
    EXPECT_EQ(LetterColorOfEntry(0), std::optional<std::string>(""));
    EXPECT_EQ(LetterColorOfEntry(3), std::optional<std::string>("#FF3828"));
    // Entry 5 and indices outside the list have no fixed text, so they yield no value.
    for (int32_t none : {5, -1, 6}) EXPECT_FALSE(LetterColorOfEntry(none)) << none;

    CustomColours colours;
    colours.fill(0xFFFFFF);
    colours[0] = 0x123456;
    colours[15] = 0x000000;
    const std::string text = CustomColoursText(colours);
    // Each colour is written as "#RRGGBB" followed by a space, so 16 characters cover the first
    // two of the 16 entries.
    EXPECT_EQ(text.substr(0, 16), "#123456 #FFFFFF ");
    EXPECT_EQ(ReadCustomColours(text), colours);
    CustomColours white;
    white.fill(0xFFFFFF);
    EXPECT_EQ(ReadCustomColours(""), white) << "none kept yet";
    CustomColours partly = white;
    partly[0] = 0xABCDEF;
    // Extra spaces are skipped. Unreadable tokens and entries that never appear stay white.
    EXPECT_EQ(ReadCustomColours("  #abcdef  nonsense #12345"), partly) << "unreadable entries are white";
}

TEST(DialogLayout, MessagesOnePerLineAndVersion) {
    EXPECT_EQ(MessagesText({""}), "");
    // The first message is left out, and the rest are joined with CR LF with no trailing break.
    EXPECT_EQ(MessagesText({"", "A", "B"}), "A\r\nB");
    EXPECT_EQ(VersionCaption(3, 4, 3), "VER.3.4.3");
}

}  // namespace
}  // namespace zarnek
