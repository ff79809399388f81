#pragma once
// The Disassembly window's ".cmt" file: "%08X; %s" per non-empty comment of the
// application's comment map (keyed as the window's rows key them), then "_".
#include <cstdint>
#include <map>
#include <string>

std::string WriteCommentFile(const std::map<std::uint32_t, std::string>& comments);
// Merges the file's comments into the map: what the file does not name stays.  False, and
// the map untouched, for a file that is no comment file: one that holds a NUL byte (text
// never does) or that ends before its "_" line.
bool ReadCommentFile(const std::string& text, std::map<std::uint32_t, std::string>& comments);
