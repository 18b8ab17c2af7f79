#pragma once
// The manual page of zarnekstyle (section 6), written in roff from the same option table as
// --help, so the two cannot drift apart.

#include <string>
#include <string_view>
#include <vector>

#include "linux/Options.h"

namespace zarnek {

// The whole page; `version` goes into its footer.
std::string ManPage(const std::vector<HelpSection>& sections, std::string_view version);

}  // namespace zarnek
