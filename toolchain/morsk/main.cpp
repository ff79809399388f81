#include <iostream>
#include <string>
#include <vector>

#include "toolchain/morsk/Morsk.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    morsk::CMorsk morsk(std::cin, std::cout, std::cerr);
    return morsk.Run(args);
}
