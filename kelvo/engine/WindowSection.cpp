/*
 * Walks the archive in two nested loops, the outer taking type words and the inner titles, with
 * the reader's callback consuming each record in between.
 */
#include "kelvo/engine/WindowSection.h"

#include "platform/Archive.h"

#include <algorithm>

namespace {

bool IsWindowType(const std::string& type) {
    return std::find(std::begin(kWindowTypeWords), std::end(kWindowTypeWords), type) != std::end(kWindowTypeWords);
}

}  // namespace

bool WalkWindowSection(plat::CArchive& ar, const WindowSectionReader& reader) {
    using Group = WindowSectionReader::Group;
    // Neither the order of the types nor a repeated one is checked.
    for (;;) {
        const std::string type = ar.ReadString();
        if (ar.Failed()) return false;
        if (type == kWindowSectionEnd) return ar.AtEnd();
        const Group group = reader.group ? reader.group(type) : Group::none;
        if (group == Group::unchecked) return true;
        if (group == Group::none) {
            // The order of the tests matters: a further string is read only after a known type
            // word.
            if (!IsWindowType(type) || ar.ReadString() != kWindowGroupEnd || ar.Failed()) return false;
            continue;
        }
        for (;;) {
            const std::string title = ar.ReadString();
            if (ar.Failed()) return false;
            if (title == kWindowGroupEnd) break;
            reader.window(ar, title);
            if (ar.Failed()) return false;
        }
    }
}
