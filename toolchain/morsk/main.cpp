#include <iostream>

#include "platform/Files.h"
#include "toolchain/morsk/Morsk.h"

int main(int argc, char** argv) {
    // Ended by a signal, the run leaves no temporary object or listing behind.
    plat::RemoveTemporariesOnSignal();
    return morsk::CMorsk::Main(argc, argv, std::cin, std::cout, std::cerr);
}
