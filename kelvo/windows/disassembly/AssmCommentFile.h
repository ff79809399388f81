#pragma once
// The Disassembly window's ".cmt" file: "%08X; %s" per non-empty comment of the
// application's comment map (keyed as the window's rows key them), then "_".
#include <cstdint>
#include <map>
#include <string>

std::string WriteCommentFile(const std::map<std::uint32_t, std::string>& comments);

// What of a comment file the map did not take, beyond the blanks and the key's own
// characters that any reading drops.  A save writes the map, so these would be lost.
struct CommentFileLeftOut {
    bool afterEnd = false;     // text on or after the "_" line
    bool unnamed = false;      // lines with text but no key that fits 32 bits
    bool cut = false;          // text before the tenth character that is neither key nor ";"
    bool overwritten = false;  // a comment that a later line of the same key replaced
    bool Any() const { return afterEnd || unnamed || cut || overwritten; }
};

// Merges the file's comments into the map: what the file does not name stays.  False, and
// the map untouched, for a file that is no comment file: one that holds a NUL byte (text
// never does) or that ends before its "_" line.  leftOut, when given, tells what of the
// file's text the map did not take.
bool ReadCommentFile(const std::string& text, std::map<std::uint32_t, std::string>& comments,
                     CommentFileLeftOut* leftOut = nullptr);
