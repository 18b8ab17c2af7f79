#pragma once
// Reading and saving the settings and the messages, and the conversion of their stored texts.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/SaverSettings.h"

namespace zarnek {

inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kMessagesSection = "Messages";

// A stored text that does not convert to its field's type. Start-up reports it and ends.
class ConversionError : public std::runtime_error {
public:
    ConversionError(std::string key, std::string text, std::string expected);
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    const std::string& Expected() const { return expected_; }

private:
    std::string key_, text_, expected_;
};

// What the user is told of a stored text that does not convert: in Japanese and in English, with
// where the text was found; lines end with `newline`.
std::string ConversionErrorText(const ConversionError& e, std::string_view place, std::string_view newline);

// "True"/"False" in any case, or a number (0 is false).
std::optional<bool> ParseFlag(std::string_view text);
// A decimal number; a fraction rounds to nearest, ties to even; must fit 32 bits.
std::optional<int32_t> ParseInteger(std::string_view text);
// A finite decimal number that fits single precision.
std::optional<float> ParseReal(std::string_view text);

SaverSettingsRecord ReadSettings(SettingsStore& store);
// As above, but a stored text that does not convert leaves its setting at the default and its
// error is added to `failed`, in the order of reading: what the settings dialog opens with.
SaverSettingsRecord ReadSettings(SettingsStore& store, std::vector<ConversionError>& failed);
MessageListType ReadMessages(SettingsStore& store);

// What the settings dialog passes when it closes, one value per setting in the order of
// kSettings: a flag 0 or 1, a bar's position (for Speed and Volume 100 stands for 1.0), the
// Character mask, or a text setting's text (UTF-8).
using DialogValue = std::variant<int32_t, std::string>;
using DialogValues = std::array<DialogValue, kSettings.size()>;
// The place of `key` in kSettings; raises std::out_of_range for a key that is not a setting.
size_t SettingIndex(std::string_view key);

void SaveSettings(SettingsStore& store, const DialogValues& values);
void SaveMessages(SettingsStore& store, std::string_view text);

// A setting whose value lies outside what the settings dialog offers for it: a bar's range, or
// Character beyond its four buttons (0 to 15). The dialog shows it within that range and stores
// what it shows when it closes. Value is in the stored form (hundredths for Speed and Volume),
// rounded as the dialog rounds it.
struct OutsideSetting {
    std::string_view Key;
    double Value;
    int32_t Min, Max;
};
std::vector<OutsideSetting> SettingsOutsideDialog(const SaverSettingsRecord& s);
// One English line naming those settings, their values and ranges, and that opening the settings
// dialog and closing it repairs them; empty when every setting is within the dialog's ranges.
std::string OutsideDialogText(const SaverSettingsRecord& s);

// False as soon as one character is outside 32..126; every byte of a UTF-8 sequence is.
bool IsPrintableText(std::string_view text);

}  // namespace zarnek
