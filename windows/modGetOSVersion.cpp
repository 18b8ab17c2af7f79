/*
 * Reads the Windows version through the deprecated GetVersionExA, copies its platform and version
 * numbers out, and names the version through OSVersionName when it has a name.
 */
#include "windows/modGetOSVersion.h"

#include <windows.h>

#include "common/OSVersionName.h"

namespace zarnek {

int32_t GetOSVersion(int32_t& platformId, int32_t& majorVersion, int32_t& minorVersion,
                     std::string& versionName) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    int32_t result = GetVersionExA(&info);
#pragma GCC diagnostic pop
    platformId = static_cast<int32_t>(info.dwPlatformId);
    majorVersion = static_cast<int32_t>(info.dwMajorVersion);
    minorVersion = static_cast<int32_t>(info.dwMinorVersion);
    // The service-pack text is cut at the buffer's end so that OSVersionName always reads a
    // terminated string.
    info.szCSDVersion[sizeof info.szCSDVersion - 1] = '\0';
    if (auto name = OSVersionName(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                  info.szCSDVersion))
        versionName = *name;
    return result;
}

}  // namespace zarnek
