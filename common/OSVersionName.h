#pragma once
// The version name of a Windows version record, by platform, major, minor and service-pack text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarnek {

// No name for the combinations that no row of the table covers.
std::optional<std::string> OSVersionName(uint32_t platformId, uint32_t major, uint32_t minor,
                                         std::string_view servicePack);

// IsWin95 is set for these two names only.
bool IsWindows95Name(std::string_view name);

}  // namespace zarnek
