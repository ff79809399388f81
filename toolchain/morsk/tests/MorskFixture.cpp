/*
 * Turns object text back into plain bytes, so that tests can compare the code without the tags
 * around it. CodeBytes steps through each line by fixed item widths, keeps the data items and
 * jumps over the others; Hex then prints the bytes as pairs such as "00 01".
 */
#include "MorskFixture.h"

#include <cstdio>

namespace morsk::test {

std::vector<int> CodeBytes(const std::string& object) {
    std::vector<int> bytes;
    std::istringstream in(object);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == ':') break;
        std::size_t i = 0;
        // One tag, four hex digits and an 8-character name make 13 columns, so the object must
        // open with that item.
        if (first) i = 13;  // the module item
        first = false;
        while (i < line.size()) {
            const char t = line[i];
            auto hex = [&](std::size_t at, int digits) { return std::stoi(line.substr(at, digits), nullptr, 16); };
            if (t == 'b') {
                bytes.push_back(hex(i + 1, 2));
                i += 3;
            } else if (t == 'B' || t == 'C' || t == 'T') {
                int w = hex(i + 1, 4);
                bytes.push_back(w >> 8);
                bytes.push_back(w & 0xFF);
                i += 5;
            } else if (t == 'N') {
                // Only the first field is code: N00580001 gives 00 58, and the step of 9 also
                // passes the second field.
                int w = hex(i + 1, 4);
                bytes.push_back(w >> 8);
                bytes.push_back(w & 0xFF);
                i += 9;
            } else if (t == 'M' || t == 'W' || t == 'X' || t == 'Z') {
                i += 15;
            } else if (t == '9' || t == 'A' || t == 'S') {
                i += 5;
            } else if (t == 'P') {
                i += 9;
            } else if (t == 'F') {
                // Leaves only the inner loop; the next line is still read.
                break;
            } else {
                i += 11;  // the external items with a name
            }
        }
    }
    return bytes;
}

std::string Hex(const std::vector<int>& bytes) {
    std::string s;
    for (int b : bytes) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b & 0xFF);
        s += buf;
    }
    return s;
}

}  // namespace morsk::test
