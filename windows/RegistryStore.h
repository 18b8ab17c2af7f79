#pragma once
// The settings store in the registry: HKEY_CURRENT_USER\Software\<application>\<section>,
// one REG_SZ value per key.
//
// Listing must give the order in which keys were first written, and the registry promises no
// order (Windows enumerates in creation order, Wine by name). Each section key therefore keeps
// its value names in writing order in its unnamed default value, as a REG_MULTI_SZ. Values that
// the list does not name (added by hand) are listed after it, in enumeration order.

#include <string>

#include "common/SaverSettings.h"

namespace zarnek {

inline constexpr wchar_t kApplicationKey[] = L"Software\\ZarnekStyleSSVersion3byqel";

class RegistryStore : public SettingsStore {
public:
    explicit RegistryStore(std::wstring root = kApplicationKey) : root_(std::move(root)) {}

    std::string Read(std::string_view section, std::string_view key, std::string_view fallback) override;
    void Write(std::string_view section, std::string_view key, std::string_view text) override;
    bool DeleteSection(std::string_view section) override;
    Entries ListSection(std::string_view section) override;

    // "HKEY_CURRENT_USER\Software\...\<section>", for messages to the user.
    std::wstring DisplayPath(std::string_view section) const;

private:
    std::wstring SectionPath(std::string_view section) const;
    std::wstring root_;
};

}  // namespace zarnek
