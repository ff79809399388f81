#include "kelvo/windows/disassembly/AssmCommentFile.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::string WriteCommentFile(const std::map<std::uint32_t, std::string>& comments) {
    std::string s;
    char key[16];
    for (const auto& [k, text] : comments) {
        if (text.empty()) continue;
        std::snprintf(key, sizeof key, "%08X; ", k);
        s += key + text + "\r\n";
    }
    s += "_\r\n";
    return s;
}

namespace {

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool ReadCommentFile(const std::string& text, std::map<std::uint32_t, std::string>& comments,
                     CommentFileLeftOut* leftOut) {
    if (text.find('\0') != std::string::npos) return false;
    CommentFileLeftOut left;
    std::map<std::uint32_t, std::string> read;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '_') {
            left.afterEnd = !strings::IsBlank(line, 1) || !strings::IsBlank(text, pos);
            for (auto& [key, comment] : read) comments[key] = std::move(comment);
            if (leftOut) *leftOut = left;
            return true;
        }
        // A line without a key of its own names no comment, nor does one whose number is
        // longer than a key: the lines after it still do.
        const ScannedNumber scanned = ScanNumber(line, 16);
        if (!scanned.read || !scanned.FitsUnsigned()) {
            if (!strings::IsBlank(line)) left.unnamed = true;
            continue;
        }
        const std::uint32_t key = scanned.low;
        // The first nine characters are the key's eight digits and its ";"; a shorter key
        // leaves room there for text that the comment does not begin with.
        int semicolons = 0;
        for (std::size_t i = scanned.end; i < std::min<std::size_t>(line.size(), 9); ++i) {
            const char c = line[i];
            if (c == ';' && ++semicolons == 1) continue;
            if (!Space(c)) left.cut = true;
        }
        std::string comment = line.size() > 9 ? line.substr(9) : std::string();
        std::size_t first = comment.find_first_not_of(" \t\r\n\v\f");
        comment = first == std::string::npos ? std::string() : comment.substr(first);
        if (auto was = read.find(key); was != read.end() && !was->second.empty() && was->second != comment)
            left.overwritten = true;
        read[key] = comment;
    }
    // The file was cut short before its end line: none of it is taken.
    return false;
}
