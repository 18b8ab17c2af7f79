#include "common/SettingsGuide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/DialogLayout.h"
#include "common/Settings.h"

namespace zarnek {
namespace {

TEST(SettingsGuide, EverySettingOnceInTheDialogsOrder) {
    auto rows = SettingsGuide();
    std::set<std::string> keys;
    for (const auto& r : rows) {
        keys.insert(r.Key);
        EXPECT_FALSE(r.Caption.empty() || r.Meaning.empty() || r.Range.empty() || r.Default.empty()) << r.Key;
    }
    EXPECT_EQ(rows.size(), kSettings.size());
    EXPECT_EQ(keys.size(), kSettings.size());
    EXPECT_EQ(rows.front().Key, "Alpha");
    EXPECT_EQ(rows[5].Key, "Character");
    EXPECT_EQ(rows[6].Key, "LetterColor") << "the glyphs' look under their kinds";
    EXPECT_EQ(rows[7].Key, "OwnLetters");
    EXPECT_EQ(rows.back().Key, "ScaleWithDisplay");
}

TEST(SettingsGuide, RowsTakeCaptionsEndWordsRangesAndDefaultsFromTheTables) {
    struct Case {
        const char *key, *caption, *range, *fallback;
    };
    const Case cases[] = {
        {"Alpha", "アルファブレンディングを使用する", "on or off", "on"},
        {"FromUpperSide", "列は必ず画面上から落ちてくる", "on or off", "off"},
        {"Speed", "画面更新のはやさ (はやい / おそい)", "-50 to 300 (100 stands for 1.0): a frame every 25 to 200 ms", "100"},
        {"Volume", "列の量 (すくない / おおい)", "0 to 700 (100 stands for 1.0)", "100"},
        {"LifeLengthError", "文字寿命のばらつき (ぜんぜん / かなり)", "0 to 50", "10"},
        {"Character", "文字の種類 (ABC / 123 / カナ / 記号)",
         "0 to 15, the sum of the pressed buttons: ABC 1, 123 2, カナ 4, 記号 8", "15"},
        {"Monitors", "複数モニター (まとめて表示 / モニターごとに表示 / メインモニターのみ)",
         "0 to 2, the chosen entry: まとめて表示 0, モニターごとに表示 1, メインモニターのみ 2", "0"},
        {"ScaleWithDisplay", "文字の大きさを表示スケールに合わせる", "on or off", "off"},
        {"LetterColor", "文字の色", nullptr, "empty"},
        {"OwnLetters", "使う文字", nullptr, "empty"},
    };
    auto rows = SettingsGuide();
    for (const Case& c : cases) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.Key == c.key; });
        ASSERT_NE(row, rows.end()) << c.key;
        EXPECT_EQ(row->Caption, c.caption);
        if (c.range) EXPECT_EQ(row->Range, c.range);
        EXPECT_EQ(row->Default, c.fallback);
        EXPECT_EQ(row->Meaning, kSettings[SettingIndex(c.key)].Meaning);
    }
}

TEST(SettingsGuide, MarkdownAndTextHoldOneEntryPerRow) {
    std::vector<SettingsGuideRow> rows = {{"A", "キャプション", "does a", "1 to 2", "1"}, {"B", "b", "does b", "on or off", "off"}};
    EXPECT_EQ(SettingsGuideMarkdown(rows),
              "| Setting | Dialog caption | Meaning | Range | Default |\n|---|---|---|---|---|\n"
              "| `A` | キャプション | does a | 1 to 2 | 1 |\n| `B` | b | does b | on or off | off |\n");
    EXPECT_EQ(SettingsGuideText(rows),
              "A: キャプション\n    does a\n    Range: 1 to 2. Default: 1.\n\n"
              "B: b\n    does b\n    Range: on or off. Default: off.\n");
}

TEST(SettingsGuide, EveryControlHasATipAndASettingsCaptionsShareItsRow) {
    const auto tips = ControlTips();
    const auto& controls = DialogControls();
    ASSERT_EQ(tips.size(), controls.size());
    for (size_t i = 0; i < tips.size(); ++i) {
        EXPECT_EQ(tips[i].Control, controls[i].Name);
        EXPECT_FALSE(tips[i].Text.empty()) << tips[i].Control;
    }
    auto tipOf = [&](std::string_view name) {
        return std::find_if(tips.begin(), tips.end(), [&](const ControlTip& t) { return t.Control == name; })->Text;
    };
    struct Case {
        const char* row;
        std::vector<const char*> controls;
    };
    const Case cases[] = {
        {"Speed: Frame period: 50 + Speed / 2 milliseconds (100 gives 10 frames a second; larger is slower).\n"
         "Range: -50 to 300 (100 stands for 1.0): a frame every 25 to 200 ms. Default: 100.",
         {"scrSpeed", "Label2", "Label19", "Label6"}},
        {"Alpha: Glyphs fade in and out by alpha blending.\nRange: on or off. Default: on.", {"cheAlphaBlend"}},
        {"Character: ", {"Label1", "cheChar(0)", "cheChar(3)"}},
        {"RowLengthError: ", {"scrRowLengthError", "Label38", "Label37", "Label36"}},
        {"Messages: ", {"Label26", "texMessages"}},
        // Two settings share the look row: each caption speaks of the control after it.
        {"LetterColor: ", {"Label40", "cmbLetterColor", "labLetterColor"}},
        {"OwnLetters: ", {"Label41", "txtOwnLetters"}},
        {"ZarnekStyle 3.4.3 settings", {"labTitle", "labVersion"}},
        {"Stores every setting", {"CommOK"}},
    };
    for (const Case& c : cases)
        for (const char* control : c.controls) EXPECT_EQ(tipOf(control).rfind(c.row, 0), 0u) << control << ": " << tipOf(control);
}

}  // namespace
}  // namespace zarnek
