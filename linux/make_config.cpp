// Writes the xscreensaver settings description to standard output, at build time.
#include <iostream>

#include "linux/XscreensaverConfig.h"

int main() {
    std::cout << zarnek::XscreensaverConfig();
    return std::cout ? 0 : 1;
}
