#pragma once
// The entries every device and page list of the debugger ends with: the sixteen cards by
// CRU base after the named devices, and the sixteen GROM bases after a GROM list's key words.
#include <string>
#include <vector>

// "CRU 1000" to "CRU 1F00".
void AppendCruEntries(std::vector<std::string>& list);
// "9800" to "983C".
void AppendGromBases(std::vector<std::string>& list);
