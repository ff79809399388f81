#include "platform/Files.h"
#include "toolchain/tulbar/Tulbar.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Ended by a signal, the run leaves no temporary image behind.
    plat::RemoveTemporariesOnSignal();
    std::vector<std::string> args(argv + 1, argv + argc);
    tulbar::CTulbar tulbar(std::cout, std::cerr);
    int code = tulbar.Run(args);
    std::cout.flush();
    return code;
}
