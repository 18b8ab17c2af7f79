#pragma once
// The manual page of zarnekstyle (section 6), written in roff from the same option table as
// --help, so the two cannot drift apart.

#include <string>
#include <string_view>
#include <vector>

#include "linux/Options.h"

namespace zarnek {

// The whole page; `version` goes into its footer, `date` (the release's, YYYY-MM-DD) into its header.
std::string ManPage(const std::vector<HelpSection>& sections, std::string_view version, std::string_view date);

}  // namespace zarnek
