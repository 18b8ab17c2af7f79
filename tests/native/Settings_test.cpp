#include "common/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Fakes.h"
#include "common/GlyphCodes.h"

namespace zarnek {
namespace {

using testing::MemoryStore;

TEST(ReadSettings, EmptyStoreGivesEveryDefault) {
    MemoryStore store;
    SaverSettingsRecord s = ReadSettings(store);
    EXPECT_TRUE(s.Alpha);
    EXPECT_FALSE(s.MostTopWindow);
    EXPECT_EQ(s.LetterWidth, 16);
    EXPECT_EQ(s.LetterHeight, 16);
    EXPECT_EQ(s.Volume, 1.0f);
    EXPECT_EQ(s.Speed, 1.0f);
    EXPECT_EQ(s.SukaRate, 0);
    EXPECT_EQ(s.ChangeSpeed, 500);
    EXPECT_EQ(s.FillRate, 50);
    EXPECT_EQ(s.MessageRate, 0);
    EXPECT_FALSE(s.Destroy);
    EXPECT_EQ(s.Character, 15);
    EXPECT_FALSE(s.CommitSuicide);
    EXPECT_EQ(s.LifeLength, 30);
    EXPECT_EQ(s.LifeLengthError, 10);
    EXPECT_EQ(s.RowLength, 1000);
    EXPECT_EQ(s.RowLengthError, 100);
    EXPECT_FALSE(s.FromUpperSide);
    EXPECT_EQ(s.Monitors, 0);
    EXPECT_FALSE(s.ScaleWithDisplay);
    EXPECT_EQ(s.LetterColor, "");
    EXPECT_EQ(s.OwnLetters, "");
    EXPECT_TRUE(store.sections.empty()) << "reading never writes";
}

TEST(ReadSettings, ConvertsStoredTexts) {
    MemoryStore store;
    for (auto [k, v] : {std::pair{"Speed", "-50"}, {"Volume", "0"}, {"Alpha", "fALSE"},
                        {"MostTopWindow", "-1"}, {"Destroy", "0"}, {"LetterWidth", "2.5"},
                        {"LetterHeight", " 3.5 "}, {"RowLength", "-2147483648"}, {"Character", "1e1"},
                        {"CommitSuicide", "TRUE"}, {"ScaleWithDisplay", "1"}})
        store.Write("Settings", k, v);
    SaverSettingsRecord s = ReadSettings(store);
    EXPECT_EQ(s.Speed, -0.5f);
    EXPECT_EQ(s.Volume, 0.0f);
    EXPECT_FALSE(s.Alpha);
    EXPECT_TRUE(s.MostTopWindow);
    EXPECT_FALSE(s.Destroy);
    EXPECT_EQ(s.LetterWidth, 2);
    EXPECT_EQ(s.LetterHeight, 4);
    EXPECT_EQ(s.RowLength, INT32_MIN);
    EXPECT_EQ(s.Character, 10);
    EXPECT_TRUE(s.CommitSuicide);
    EXPECT_TRUE(s.ScaleWithDisplay);
}

TEST(ReadSettings, MonitorsOtherThan1Or2Means0) {
    for (auto [text, monitors] : {std::pair{"1", 1}, {"2", 2}, {" 2 ", 2}, {"1.5", 2}, {"0", 0}, {"3", 0},
                                  {"-1", 0}, {"-2147483648", 0}, {"0.5", 0}}) {
        MemoryStore store;
        store.Write("Settings", "Monitors", text);
        EXPECT_EQ(ReadSettings(store).Monitors, monitors) << text;
    }
}

TEST(ReadSettings, UnconvertibleTextNamesKeyTextAndExpectation) {
    struct Case { const char* key; const char* text; };
    for (auto c : {Case{"LetterWidth", "abc"}, Case{"Alpha", ""}, Case{"FillRate", "2147483648"},
                   Case{"Volume", "1e40"}, Case{"Speed", "inf"}, Case{"Speed", "nan"},
                   Case{"Character", "&H10"}, Case{"Destroy", "yes"}, Case{"SukaRate", "1 2"},
                   Case{"ChangeSpeed", "--5"}, Case{"Monitors", "each"}, Case{"Monitors", "99999999999"},
                   Case{"ScaleWithDisplay", "on"}, Case{"LetterColor", "green"}, Case{"LetterColor", "#12345"},
                   Case{"LetterColor", "#12345G"}, Case{"LetterColor", "123456"}, Case{"OwnLetters", "a\tb"},
                   Case{"OwnLetters", "caf\xE9"}}) {
        MemoryStore store;
        store.Write("Settings", c.key, c.text);
        try {
            ReadSettings(store);
            ADD_FAILURE() << c.key << "=" << c.text << " was accepted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Key(), c.key);
            EXPECT_EQ(e.Text(), c.text);
            EXPECT_FALSE(e.Expected().empty());
        }
    }
}

TEST(ReadSettings, TextSettingsTakeTheirFormsAsTheyStand) {
    MemoryStore store;
    store.Write("Settings", "LetterColor", "#a0B1c2");
    store.Write("Settings", "OwnLetters", "Жжab ア漢😀");
    SaverSettingsRecord s = ReadSettings(store);
    EXPECT_EQ(s.LetterColor, "#a0B1c2");
    EXPECT_EQ(s.OwnLetters, "Жжab ア漢😀");
}

// More characters outside the pictures than there are free codes names the limit.
TEST(ReadSettings, OwnLettersBeyondTheFreeCodesNameTheLimit) {
    std::u32string many;
    for (char32_t c = 0x0410; many.size() < kFreeGlyphCodes + 1; ++c) many += c;  // Cyrillic and on
    MemoryStore store;
    store.Write("Settings", "OwnLetters", EncodeUtf8(many));
    try {
        ReadSettings(store);
        ADD_FAILURE() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.Key(), "OwnLetters");
        EXPECT_NE(e.Expected().find(std::to_string(kFreeGlyphCodes)), std::string::npos) << e.Expected();
    }
    many.pop_back();
    store.Write("Settings", "OwnLetters", EncodeUtf8(many + U"AAA"));
    EXPECT_EQ(ReadSettings(store).OwnLetters, EncodeUtf8(many + U"AAA")) << "exactly as many fit, ASCII aside";
}

TEST(ReadSettings, ReportsTheFirstBadKeyInReadingOrder) {
    // Reading takes LifeLengthError before CommitSuicide, Speed after Volume and the monitor
    // settings last.
    for (auto [first, second] : {std::pair{"LifeLengthError", "CommitSuicide"}, {"Volume", "Speed"},
                                 {"FromUpperSide", "Monitors"}, {"Monitors", "ScaleWithDisplay"}}) {
        MemoryStore store;
        store.Write("Settings", second, "bad");
        store.Write("Settings", first, "bad");
        try {
            ReadSettings(store);
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Key(), first);
        }
    }
}

TEST(ReadSettings, ForTheDialogKeepsTheDefaultOfEachBadValueAndListsItsError) {
    MemoryStore store;
    for (auto [k, v] : {std::pair{"Speed", "fast"}, {"Volume", "250"}, {"Alpha", ""}, {"Monitors", "each"},
                        {"LetterWidth", "-5"}})
        store.Write("Settings", k, v);
    std::vector<ConversionError> failed;
    const SaverSettingsRecord s = ReadSettings(store, failed);
    const SaverSettingsRecord defaults;
    EXPECT_EQ(s.Speed, defaults.Speed);
    EXPECT_EQ(s.Alpha, defaults.Alpha);
    EXPECT_EQ(s.Monitors, defaults.Monitors);
    EXPECT_EQ(s.Volume, 2.5f) << "the values that convert are read";
    EXPECT_EQ(s.LetterWidth, -5);
    std::vector<std::pair<std::string, std::string>> listed;
    for (const ConversionError& e : failed) listed.emplace_back(e.Key(), e.Text());
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{"Alpha", ""}, {"Speed", "fast"},
                                                                        {"Monitors", "each"}}))
        << "in the order of reading";
    EXPECT_EQ(store.sections["Settings"].size(), 5u) << "reading never writes";

    std::vector<ConversionError> none;
    MemoryStore good;
    ReadSettings(good, none);
    EXPECT_TRUE(none.empty());
}

TEST(ReadMessages, KeepsListedOrderOfPrintableMsgLines) {
    MemoryStore store;
    store.Write("Messages", "dummy", "dummy");
    store.Write("Messages", "msg0", "first line");
    store.Write("Messages", "msg1", "");
    store.Write("Messages", "msg2", "tab\there");
    store.Write("Messages", "msg3", "another");
    store.Write("Messages", "MSG1", "upper");
    store.Write("Messages", "ms", "short");
    store.Write("Messages", "msgX", "odd key");
    store.Write("Messages", "msg4", "\xEF\xBD\xB1 katakana");
    EXPECT_EQ(ReadMessages(store), (MessageListType{"", "first line", "another", "odd key"}));
}

TEST(ReadMessages, NoSectionGivesIndexZeroAlone) {
    MemoryStore store;
    EXPECT_EQ(ReadMessages(store), MessageListType{""});
}

TEST(SaveMessages, SplitsAtCrLfOnlyAndRoundTrips) {
    MemoryStore store;
    store.Write("Messages", "msg7", "stale");
    SaveMessages(store, "A\r\nB\r\n");
    EXPECT_EQ(store.ListSection("Messages"),
              (SettingsStore::Entries{{"dummy", "dummy"}, {"msg0", "A"}, {"msg1", "B"}, {"msg2", ""}}));
    EXPECT_EQ(ReadMessages(store), (MessageListType{"", "A", "B"}));

    SaveMessages(store, "lone\rCR\nLF");
    EXPECT_EQ(store.ListSection("Messages"),
              (SettingsStore::Entries{{"dummy", "dummy"}, {"msg0", "lone\rCR\nLF"}}));

    SaveMessages(store, "");
    EXPECT_EQ(store.ListSection("Messages"), (SettingsStore::Entries{{"dummy", "dummy"}}));
    EXPECT_EQ(ReadMessages(store), MessageListType{""});
}

TEST(SaveMessages, GoesOnWhenTheDeleteFails) {
    MemoryStore store;  // no section yet: the delete fails
    SaveMessages(store, "hello");
    EXPECT_EQ(store.deletes, 1);
    EXPECT_EQ(ReadMessages(store), (MessageListType{"", "hello"}));
}

TEST(SaveSettings, WritesEveryKeyInOrderAndReadsBack) {
    MemoryStore store;
    DialogValues v{};
    for (auto [key, value] : {std::pair{"Alpha", 1}, {"MostTopWindow", 0}, {"Destroy", 1}, {"CommitSuicide", 0},
                              {"FromUpperSide", 1}, {"Speed", -50}, {"Volume", 700}, {"LetterWidth", 4},
                              {"LetterHeight", 32}, {"SukaRate", 100}, {"ChangeSpeed", 2000}, {"FillRate", 0},
                              {"MessageRate", 1000}, {"LifeLength", 5}, {"LifeLengthError", 50},
                              {"RowLength", 0}, {"RowLengthError", 100}, {"Character", 0}, {"Monitors", 2},
                              {"ScaleWithDisplay", 1}})
        v[SettingIndex(key)] = value;
    v[SettingIndex("LetterColor")] = std::string("#FFB000");
    v[SettingIndex("OwnLetters")] = std::string("01 \"ア\"");
    SaveSettings(store, v);
    EXPECT_EQ(store.ListSection("Settings"),
              (SettingsStore::Entries{{"Alpha", "True"}, {"MostTopWindow", "False"}, {"Speed", "-50"},
                                      {"Volume", "700"}, {"LetterWidth", "4"}, {"LetterHeight", "32"},
                                      {"SukaRate", "100"}, {"ChangeSpeed", "2000"}, {"FillRate", "0"},
                                      {"MessageRate", "1000"}, {"Character", "0"}, {"Destroy", "True"},
                                      {"CommitSuicide", "False"}, {"LifeLength", "5"},
                                      {"LifeLengthError", "50"}, {"RowLength", "0"},
                                      {"RowLengthError", "100"}, {"FromUpperSide", "True"}, {"Monitors", "2"},
                                      {"ScaleWithDisplay", "True"}, {"LetterColor", "#FFB000"},
                                      {"OwnLetters", "01 \"ア\""}}));
    SaverSettingsRecord s = ReadSettings(store);
    EXPECT_EQ(s.LetterColor, "#FFB000");
    EXPECT_EQ(s.OwnLetters, "01 \"ア\"");
    EXPECT_EQ(s.Speed, -0.5f);
    EXPECT_EQ(s.Volume, 7.0f);
    EXPECT_TRUE(s.FromUpperSide);
    EXPECT_EQ(s.Monitors, 2);
    EXPECT_TRUE(s.ScaleWithDisplay);
    v[SettingIndex("Character")] = 15;
    SaveSettings(store, v);
    EXPECT_EQ(store.Read("Settings", "Character", ""), "15");
}

TEST(OutsideDialogText, NamesEachSettingBeyondTheDialogsRangeWithTheRange) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> stored;
        std::string text;
    };
    const std::string repair = ". The settings dialog repairs them: open it and close it.";
    const Case cases[] = {
        // The dialog's own ends, flags and lists never count.
        {{}, ""},
        {{{"LetterWidth", "4"}, {"LetterHeight", "32"}, {"Speed", "-50"}, {"Volume", "700"}, {"Character", "0"},
          {"RowLength", "2000"}, {"Monitors", "7"}, {"Alpha", "False"}},
         ""},
        {{{"LetterWidth", "-5"}, {"LetterHeight", "0"}},
         "Outside the settings dialog's ranges: LetterWidth = -5 (4 to 32), LetterHeight = 0 (4 to 32)" + repair},
        // Hundredths as stored, rounded as the dialog's bar rounds them.
        {{{"Speed", "300.4"}, {"Volume", "700.6"}}, "Outside the settings dialog's ranges: Volume = 701 (0 to 700)" + repair},
        {{{"Speed", "-1e30"}}, "Outside the settings dialog's ranges: Speed = -1e+30 (-50 to 300)" + repair},
        {{{"Character", "16"}, {"RowLength", "2147483647"}},
         "Outside the settings dialog's ranges: Character = 16 (0 to 15), RowLength = 2147483647 (0 to 2000)" +
             repair},
    };
    for (const Case& c : cases) {
        MemoryStore store;
        for (const auto& [key, value] : c.stored) store.Write("Settings", key, value);
        const SaverSettingsRecord s = ReadSettings(store);
        EXPECT_EQ(OutsideDialogText(s), c.text);
    }
}

TEST(IsPrintableText, OnlyCodes32To126) {
    EXPECT_TRUE(IsPrintableText(""));
    EXPECT_TRUE(IsPrintableText(" !~azAZ09"));
    for (const char* t : {"a\tb", "\x1f", "\x7f", "caf\xC3\xA9", "\xEF\xBD\xB1", "\r", "\n"})
        EXPECT_FALSE(IsPrintableText(t)) << t;
}

}  // namespace
}  // namespace zarnek
