#pragma once
// The window section of a workspace: a group for each window type (its type word, then
// each stored window's title followed by that window's settings record, then "."), and
// "End" after the last group.  The groups and records hold no lengths, so the section
// can only be read in one order; every reader of it walks it here and says only what it
// does with each stored window: re-create it, check its record, or refuse it.
#include <functional>
#include <span>
#include <string>

namespace plat {
class CArchive;
}

inline constexpr const char* kWindowSectionEnd = "End";
inline constexpr const char* kWindowGroupEnd = ".";

// The type words of the ten information window types, in the order of their groups.
inline constexpr const char* kWindowTypeWords[] = {"Regs",  "Gpl",    "Assm", "Memory", "Breakpoints",
                                                   "Watch", "Screen", "Bus",  "Trace",  "Hitmap"};
inline constexpr std::span<const char* const> WindowTypeWords() { return kWindowTypeWords; }

// What a walk does with what it meets.
struct WindowSectionReader {
    enum class Group {
        // No window type of that word here: only an empty group of one of the ten types
        // passes, since nothing could tell where a stored window's record ends.
        none,
        // The group's stored windows go to window, one by one.
        windows,
        // The walk ends here and counts the section sound: this type's records can only
        // be read by its windows, so what follows is left to the reader that has them.
        unchecked,
    };
    // The type word of each group; unset, every group is of no type here.
    std::function<Group(const std::string& type)> group;
    // One stored window of the last group answered with windows: its record follows its
    // title in the archive, and window reads all of it.
    std::function<void(plat::CArchive& ar, const std::string& title)> window;
};

// Reads the section from its first type word to "End".  False when it is damaged: cut
// short (also inside a record), a group that nothing here can read, or anything after
// "End".  What the reader did with the windows read until then stays.
bool WalkWindowSection(plat::CArchive& ar, const WindowSectionReader& reader);
