#pragma once
// The program's version: major, minor, build, revision. The build defines the numbers from the
// project's version, as it does for the version resource.

namespace zarnek {

inline constexpr int kVersionMajor = ZARNEK_VERSION_MAJOR;
inline constexpr int kVersionMinor = ZARNEK_VERSION_MINOR;
inline constexpr int kVersionBuild = ZARNEK_VERSION_BUILD;
inline constexpr int kVersionRevision = ZARNEK_VERSION_REVISION;

}  // namespace zarnek
