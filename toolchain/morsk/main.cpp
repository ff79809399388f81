#include <iostream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "toolchain/morsk/Morsk.h"

int main(int argc, char** argv) {
    // Ended by a signal, the run leaves no temporary object or listing behind.
    plat::RemoveTemporariesOnSignal();
    std::vector<std::string> args(argv + 1, argv + argc);
    morsk::CMorsk morsk(std::cin, std::cout, std::cerr);
    return morsk.Run(args);
}
