#include "platform/Files.h"
#include "toolchain/tulbar/Tulbar.h"

#include <iostream>

int main(int argc, char** argv) {
    // Ended by a signal, the run leaves no temporary image behind.
    plat::RemoveTemporariesOnSignal();
    const int code = tulbar::CTulbar::Main(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
