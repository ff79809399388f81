#include "toolchain/objcode/ObjectTags.h"



namespace objcode {

namespace {

// Tag, fields, width, begins a record.  Tags that Morsk never writes are read all the
// same, so that a text from another assembler loads with its unknown items skipped.
constexpr TagLayout kTags[] = {
    {'0', "hN", 13, false},   // module start: $CODE size, module name
    {'1', "h", 5, false},     // absolute address
    {'2', "h", 5, false},     // address relative to $CODE
    {'3', "hn", 11, false},   // REF, chain head relative to $CODE
    {'4', "hn", 11, false},   // REF, absolute chain head
    {'5', "hn", 11, false},   // DEF, value relative to $CODE
    {'6', "hn", 11, false},   // DEF, absolute value
    {'7', "h", 5, false},
    {'8', "h", 5, false},
    {'9', "h", 5, true},      // absolute load address
    {'A', "h", 5, true},      // load address relative to $CODE
    {'B', "h", 5, false},     // absolute data word
    {'C', "h", 5, false},     // data word relative to $CODE
    {'D', "h", 5, false},
    {'E', "hh", 9, false},
    {'F', "", 1, false},      // end of record
    {'G', "hn", 11, false},
    {'H', "hn", 11, false},
    {'I', "N", 9, false},
    {'J', "hnh", 15, false},
    {'K', "hn", 11, false},
    {'M', "hnh", 15, false},  // common segment: size, name, common number
    {'N', "hh", 9, false},    // data word relative to a common
    {'P', "hh", 9, true},     // load address relative to a common
    {'Q', "hh", 9, false},
    {'R', "hh", 9, false},    // repeated data word: value, count
    {'S', "h", 5, true},      // load address relative to $DATA
    {'T', "h", 5, false},     // data word relative to $DATA
    {'U', "hn", 11, false},   // LOAD symbol
    {'V', "hn", 11, false},   // SREF, chain head relative to $CODE
    {'W', "hnh", 15, false},  // DEF, value relative to a common
    {'X', "hnh", 15, false},  // REF, chain head relative to a common
    {'Y', "hn", 11, false},   // SREF, absolute chain head
    {'Z', "hnh", 15, false},  // SREF, chain head relative to a common
    {'b', "x", 3, false},     // data byte
    {':', "t", 79, true},     // end of module
};

constexpr std::string_view kAllTags = "0123456789ABCDEFGHIJKMNPQRSTUVWXYZb:";

}  // namespace

const TagLayout* FindTag(char tag) {
    for (const TagLayout& layout : kTags)
        if (layout.tag == tag) return &layout;
    return nullptr;
}

std::string_view AllTags() { return kAllTags; }

int FieldWidth(char kind) {
    switch (kind) {
    case 'h': return 4;
    case 'x': return 2;
    case 'n': return 6;
    case 'N': return 8;
    default: return 0;
    }
}

}  // namespace objcode
