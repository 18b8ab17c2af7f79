// The registry store keeps the order of writing, whatever order the registry lists values in.

#include <gtest/gtest.h>

#include "Harness.h"
#include "common/Settings.h"
#include "windows/RegistryStore.h"

namespace zarnek::testing {
namespace {

// Collects only the names, in the order the store lists them, so a test can compare order without
// the values.
std::vector<std::string> Keys(const SettingsStore::Entries& entries) {
    std::vector<std::string> keys;
    for (auto& e : entries) keys.push_back(e.first);
    return keys;
}

TEST(RegistryStore, ListsInTheOrderOfWriting) {
    RegistryStore store;
    // Numbered names are out of numeric order ("msg10" before "msg3") and upper and lower case are
    // mixed, so neither an alphabetical nor a numeric sort gives back this list.
    std::vector<std::string> written = {"dummy", "msg0", "msg1", "msg2", "msg10", "msg3", "Zed", "abc",
                                        "msg11", "msg4", "msg5", "msg6", "msg7", "msg8", "msg9"};
    for (auto& key : written) store.Write("Messages", key, "value of " + key);
    // msg1 stays third (index 2, after "dummy" and "msg0"), as the check on entries[2] below
    // shows.
    store.Write("Messages", "msg1", "rewritten");  // keeps its place
    auto entries = store.ListSection("Messages");
    EXPECT_EQ(Keys(entries), written);
    EXPECT_EQ(entries[2].second, "rewritten");
    EXPECT_EQ(store.Read("Messages", "MSG10", "none"), "value of msg10") << "names ignore case";
}

TEST(RegistryStore, ValuesAddedByHandComeAfterTheWrittenOnes) {
    RegistryStore store;
    store.Write("Messages", "msg1", "b");
    store.Write("Messages", "msg0", "a");
    // The harness writes this value straight into the registry, past the store, so the store has
    // no place recorded for it; it is expected last even though "extra" would sort first.
    WriteSetting(L"Messages", L"extra", L"by hand");
    EXPECT_EQ(Keys(store.ListSection("Messages")), (std::vector<std::string>{"msg1", "msg0", "extra"}));
}

TEST(RegistryStore, ReadFallbackDeleteAndUnicode) {
    RegistryStore store;
    EXPECT_EQ(store.Read("Settings", "Alpha", "True"), "True");
    // Deleting a section never written returns false and leaves nothing to list.
    EXPECT_FALSE(store.DeleteSection("Messages"));
    EXPECT_TRUE(store.ListSection("Messages").empty());
    // UTF-8 bytes go in; the wide-string read below shows the registry holds them as UTF-16, and
    // the store's own read gives the same bytes back.
    store.Write("Messages", "msg0", "\xE3\x82\xA2 \xC3\xA9");
    EXPECT_EQ(ReadSetting(L"Messages", L"msg0"), std::wstring(L"ア é"));
    EXPECT_EQ(store.Read("Messages", "msg0", ""), "\xE3\x82\xA2 \xC3\xA9");
    EXPECT_TRUE(store.DeleteSection("Messages"));
    EXPECT_EQ(store.Read("Messages", "msg0", "gone"), "gone");
}

TEST(RegistryStore, ValuesOfOtherTypes) {
    RegistryStore store;
    std::wstring path = std::wstring(kApplicationKey) + L"\\Settings";
    // Numbers entered by hand in a registry editor.
    for (auto [key, number] : {std::pair{L"LetterWidth", DWORD{12}}, {L"Monitors", DWORD{2}},
                               {L"ScaleWithDisplay", DWORD{1}}})
        RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), key, REG_DWORD, &number, sizeof number);
    EXPECT_EQ(store.Read("Settings", "LetterWidth", ""), "12");
    SaverSettingsRecord s = ReadSettings(store);
    EXPECT_EQ(s.LetterWidth, 12);
    EXPECT_EQ(s.Monitors, 2);
    EXPECT_TRUE(s.ScaleWithDisplay);
    // As a signed number this DWORD is -1; ReadSettings gives 0 monitors for it.
    DWORD unknown = 0xFFFFFFFF;  // -1
    RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), L"Monitors", REG_DWORD, &unknown, sizeof unknown);
    EXPECT_EQ(ReadSettings(store).Monitors, 0);
    BYTE blob[3] = {1, 2, 3};
    RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), L"Alpha", REG_BINARY, blob, sizeof blob);
    // A REG_BINARY value where a flag is expected makes ReadSettings throw ConversionError rather
    // than fall back.
    EXPECT_THROW(ReadSettings(store), ConversionError) << "a binary flag is no flag";
}

TEST(RegistryStore, SaveSettingsThenReadSettingsRoundTrips) {
    RegistryStore store;
    DialogValues v{};
    // The other dialog values stay zero; a flag of 1 is stored as "True", a number as its decimal
    // text.
    v[SettingIndex("Monitors")] = 1;
    v[SettingIndex("ScaleWithDisplay")] = 1;
    SaveSettings(store, v);
    EXPECT_EQ(ReadSetting(L"Settings", L"Monitors"), std::wstring(L"1"));
    EXPECT_EQ(ReadSetting(L"Settings", L"ScaleWithDisplay"), std::wstring(L"True"));
    auto listed = Keys(store.ListSection("Settings"));
    // Only the last four listed names are compared.
    EXPECT_EQ(std::vector<std::string>(listed.end() - 4, listed.end()),
              (std::vector<std::string>{"Monitors", "ScaleWithDisplay", "LetterColor", "OwnLetters"}))
        << "saved after the others, in the order they came";
    SaverSettingsRecord s = ReadSettings(store);
    EXPECT_EQ(s.Monitors, 1);
    EXPECT_TRUE(s.ScaleWithDisplay);
}

TEST(RegistryStore, SaveMessagesThenReadMessagesRoundTrips) {
    RegistryStore store;
    std::string text;
    for (int i = 0; i < 12; ++i) text += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
    SaveMessages(store, text);
    MessageListType list = ReadMessages(store);
    ASSERT_EQ(list.size(), 13u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list[i + 1], "line " + std::to_string(i));
}

}  // namespace
}  // namespace zarnek::testing
