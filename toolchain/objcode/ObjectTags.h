#pragma once
// The tags of the object text and the layout of their fields, shared by the writer and
// the reader so that both sides agree on every item.
#include <string_view>

namespace objcode {

// Field kinds in a layout string: 'h' four hex digits, 'x' two hex digits (low byte),
// 'n' a 6-character name, 'N' an 8-character name, 't' free text to the line end.
struct TagLayout {
    char tag;
    const char* fields;
    int width;          // columns counted by the record-width rule, tag included
    bool beginsRecord;  // load addresses and the module end always open a record
};

// The entry for a tag character, or nullptr when the character is no tag.
const TagLayout* FindTag(char tag);

// Every tag, in table order.
std::string_view AllTags();

// Width of one field kind in characters (0 for free text).
int FieldWidth(char kind);

// Column at which the writer must have ended a record: a record holds at most 79
// characters before its "F".
inline constexpr int kRecordLimit = 80;

}  // namespace objcode
