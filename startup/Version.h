#pragma once
// The program's version, 3.4.0.3: major, minor, build, revision (also in assets/ZarnekStyle.rc).

namespace zarnek {

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 4;
inline constexpr int kVersionBuild = 0;
inline constexpr int kVersionRevision = 3;

}  // namespace zarnek
