// Writes the manual page to standard output, at build time: make_manpage VERSION DATE.
#include <iostream>

#include "linux/ManPage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_manpage VERSION DATE\n";
        return 2;
    }
    std::cout << zarnek::ManPage(zarnek::HelpSections(), argv[1], argv[2]);
    return std::cout ? 0 : 1;
}
