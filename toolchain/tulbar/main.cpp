#include "toolchain/tulbar/Tulbar.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tulbar::CTulbar tulbar(std::cout, std::cerr);
    int code = tulbar.Run(args);
    std::cout.flush();
    return code;
}
