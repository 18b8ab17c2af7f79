#pragma once
// The process-wide settings record and message list, and the store they are read from.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnek {

// One field per settings key, named as the key. Volume and Speed hold the stored integer / 100.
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
};

// Index 0 is always present and empty; messages sit at 1..size()-1.
using MessageListType = std::vector<std::string>;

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

}  // namespace zarnek
