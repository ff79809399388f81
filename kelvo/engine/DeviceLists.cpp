/*
 * Appends fixed runs of sixteen hexadecimal entries, last value included, behind whatever the
 * caller's list already holds.
 */
#include "kelvo/engine/DeviceLists.h"

#include "kelvo/common/Strings.h"

void AppendCruEntries(std::vector<std::string>& list) {
    for (int base = 0x1000; base <= 0x1F00; base += 0x100) list.push_back("CRU " + strings::Hex4(base));
}

void AppendGromBases(std::vector<std::string>& list) {
    for (int base = 0x9800; base <= 0x983C; base += 4) list.push_back(strings::Hex4(base));
}
