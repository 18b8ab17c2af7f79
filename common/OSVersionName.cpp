/*
 * Maps a platform number, major and minor version and service-pack text to a fixed Windows version
 * name, or to none when no case matches. Platform 0 is named whatever the version, platform 2 by
 * major (and minor for 5), and platform 1 only for major 4.
 */
#include "common/OSVersionName.h"

namespace zarnek {

std::optional<std::string> OSVersionName(uint32_t platform, uint32_t major, uint32_t minor,
                                         std::string_view sp) {
    if (platform == 0) return "WIN32s";
    if (platform == 2) {
        if (major == 3) return "WINDOWS_3.1";
        if (major == 4) return "WINDOWS_NT";
        if (major == 5 && minor == 0) return "WINDOWS_2000";
        if (major == 5 && minor == 1) return "WINDOWS_XP";
        if (major == 5 && minor == 2) return "WINDOWS_SERVER_2003";
        return std::nullopt;
    }
    if (platform == 1 && major == 4) {
        // Only the exact texts "B" or "C" give the OSR2 name; any other text, including empty,
        // gives the plain 95 name.
        if (minor == 0) return (sp == "B" || sp == "C") ? "WINDOWS_95_OSR2" : "WINDOWS_95";
        if (minor == 10) return sp == "A" ? "WINDOWS_98_SE" : "WINDOWS_98";
        if (minor == 90) return "WINDOWS_ME";
    }
    return std::nullopt;
}

bool IsWindows95Name(std::string_view name) { return name == "WINDOWS_95" || name == "WINDOWS_95_OSR2"; }

}  // namespace zarnek
