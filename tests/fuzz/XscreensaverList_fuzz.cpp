// The user's ~/.xscreensaver as the list's edits meet it: any text. The entry added is found and
// taken out again, a second edit of either kind changes nothing, and nothing but the list's own
// error comes out.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "linux/XscreensaverList.h"

using namespace zarnek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string user(reinterpret_cast<const char*>(data), size);
    if (const auto removed = WithoutZarnekEntry(user); removed && WithoutZarnekEntry(*removed)) abort();
    try {
        const auto added = WithZarnekEntry(user, std::string_view("*programs: qix --root \\n\\\n deco\n"), "defaults");
        if (!added) return 0;
        if (WithZarnekEntry(*added, std::nullopt, "defaults")) abort();
        const auto removed = WithoutZarnekEntry(*added);
        if (!removed || WithoutZarnekEntry(*removed)) abort();
    } catch (const XscreensaverListError&) {
    }
    return 0;
}
