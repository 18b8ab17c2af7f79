#include "settings_dialog/DialogLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarnek {
namespace {

TEST(DialogLayout, TwipsKeepTheirSizeInInches) {
    EXPECT_EQ(TwipsToPixels(kClientWidthTwips, 96), 480);
    EXPECT_EQ(TwipsToPixels(kClientHeightTwips, 96), 429);
    EXPECT_EQ(TwipsToPixels(3435, 96), 229);
    EXPECT_EQ(TwipsToPixels(7200, 144), 720);
    EXPECT_EQ(TwipsToPixels(195, 120), 16);
}

TEST(DialogLayout, TableHoldsEveryControlOnceWithItsTabPlace) {
    const auto& controls = DialogControls();
    std::vector<int> tabs;
    for (const auto& c : controls)
        if (c.Tab >= 0) tabs.push_back(c.Tab);
    ASSERT_EQ(tabs.size(), 23u);
    for (int i = 0; i < 23; ++i) EXPECT_EQ(tabs[static_cast<size_t>(i)], i) << "creation order is tab order";
    EXPECT_EQ(FindControl("scrChangeSpeed").SmallChange, 10);
    EXPECT_EQ(FindControl("scrVolume").LargeChange, 25);
    EXPECT_EQ(FindControl("Label35").Left, 1860);
    EXPECT_EQ(FindControl("Label33").Width, 1635);
    EXPECT_THROW(FindControl("nothing"), std::out_of_range);
}

TEST(DialogLayout, BarPositionRoundsAndClamps) {
    const ControlSpec& speed = FindControl("scrSpeed");
    EXPECT_EQ(BarPosition(0.75 * 100, speed), 75);
    EXPECT_EQ(BarPosition(-0.5f * 100.0, speed), -50);
    EXPECT_EQ(BarPosition(100.5, speed), 100);
    EXPECT_EQ(BarPosition(1e30, speed), 300);
    EXPECT_EQ(BarPosition(-1e30, speed), -50);
    EXPECT_EQ(BarPosition(std::nan(""), speed), -50);
}

TEST(DialogLayout, ShownValuesOfEverySetting) {
    SaverSettingsRecord s;
    s.Speed = 0.75f;  // stored "75"
    s.Volume = 7.0f;
    s.LetterWidth = 99;  // off the bar
    s.Character = 6;
    s.Alpha = false;
    s.Destroy = true;
    const DialogValues shown = ShownValues(s);
    for (auto [key, value] : {std::pair{"Speed", 75}, {"Volume", 700}, {"LetterWidth", 32}, {"LetterHeight", 16},
                              {"Character", 6}, {"Alpha", 0}, {"Destroy", 1}, {"ChangeSpeed", 500},
                              {"RowLength", 1000}, {"LifeLength", 30}})
        EXPECT_EQ(shown[SettingIndex(key)], value) << key;
}

TEST(DialogLayout, MessagesOnePerLineAndVersion) {
    EXPECT_EQ(MessagesText({""}), "");
    EXPECT_EQ(MessagesText({"", "A", "B"}), "A\r\nB");
    EXPECT_EQ(VersionCaption(3, 4, 3), "VER.3.4.3");
}

}  // namespace
}  // namespace zarnek
