#pragma once
#include <cstdint>
#include <string>

namespace zarnek {

// Asks Windows for its version; writes the three numbers whether or not that succeeds, and the
// name only when the version has one. Returns GetVersionExA's result.
int32_t GetOSVersion(int32_t& platformId, int32_t& majorVersion, int32_t& minorVersion,
                     std::string& versionName);

}  // namespace zarnek
