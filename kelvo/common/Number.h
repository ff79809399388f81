#pragma once
// The one number-field parser of the debugger.  Every field that holds an address, a
// register, a count or a size is read through it; the window classes differ only in the
// variant they use.  The parser is a pure function of what was typed: the Qt binding that
// reads and rewrites an edit field lives with the windows.
#include <cstdint>
#include <string>
#include <string_view>

enum class NumberVariant {
    CardPage,       // device pages, USB DC page, Bus window
    Options,        // Execute and Remote options pages, Hit map window
    Monitor,        // Custom monitor dialog
    RegView,        // Registers window, Branch dialog
    GplView,        // GPL window (byte flag picks 2 or 4 digits)
    ParseNumber,    // the application's command dialogs after they closed
    BpView,         // Breakpoints window: never rewritten
    MemView,        // Memory window: "Curr" and "Any"
    AssmView,       // Disassembly window: "Curr" and "Any"
    BreakpointDlg,  // Edit-breakpoint dialog: "Any" and "Current"
    CruSetup,       // CRU map dialog: "none"
};

// Reserved results besides the value read.
constexpr std::int32_t kNoNumber = -1;
constexpr std::int32_t kKeywordCurrent = -2;
constexpr std::int32_t kKeywordAny = -3;

struct NumberField {
    std::int32_t value = kNoNumber;  // not masked to the field's width
    std::string text;                // the field's text after the call
    bool writeBack = false;          // whether the controls show the text again
};

// typed: the text the control holds now.  restore: the field's member text from before
// the edit (the text put back when nothing can be read); variants that never read the
// controls, and calls with update clear, restore to the typed text itself.
// width: 2, 3, 4, 5 or 8 digits where the variant takes one; for GplView a width of 2
// stands for the byte flag.
NumberField GetNumber(NumberVariant variant, std::string_view typed, std::string_view restore,
                      int width = 4, bool update = true);

// The command dialogs' parser: the ParseNumber variant on a plain text.  The text is
// rewritten in place ("%04X"); "Curr" reads as >000C, since it knows no key words.
std::int32_t ParseNumber(std::string& text);

// One number at the start of a text, read as the C library's formatted scans read one
// ("%d", "%x", "%i"), but with a defined result for a number of any length: white space,
// one "+" or "-", then the digits.  Base 16 takes a "0x" in front; base 0 reads a number
// behind "0x" as hexadecimal, one that begins with "0" as octal and any other as decimal.
// The "0" of a "0x" is a digit of its own: "0x" with no digit behind it reads as 0 and
// ends behind the "x", as the scans have it.
struct ScannedNumber {
    bool read = false;            // a digit was read
    std::size_t end = 0;          // the first character behind the number
    bool negative = false;
    std::uint64_t magnitude = 0;  // the digits' value, held at >100000000 once it is larger
    std::uint32_t low = 0;        // the lower 32 bits of the signed value
    bool FitsUnsigned() const { return magnitude <= 0xFFFFFFFFu; }
    bool FitsInt() const { return magnitude <= (negative ? 0x80000000u : 0x7FFFFFFFu); }
};
ScannedNumber ScanNumber(std::string_view text, int base);

// A text that is one decimal integer with nothing but white space around it, as the
// status-bit fields take it (" %d %c" reading one number): false for any other text and
// for a number too large for an int.
bool WholeDecimal(std::string_view text, int& value);

// A text that is one hexadecimal number and nothing behind it, as the windows read back
// the values they showed themselves: its lower 16 bits, -1 for any other text.  White
// space, one "+" or "-" and a "0x" may stand in front, as a C scan of "%x" takes them;
// "-" negates within 16 bits.  A number of any length reads, as the lower 16 bits of
// its whole value.
int PlainHexWord(const std::string& text);
