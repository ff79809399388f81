/*
 * Turns typed text into numbers and into the tidied text a field shows afterwards. GetNumber picks
 * a row of constant rules by variant, tries key words, takes off the prefix and sign, lets
 * ScanNumber read the digits, then applies the sign and formats the result. ParseNumber is a short
 * form of it that works on one string in place. WholeDecimal and PlainHexWord go straight to
 * ScanNumber and refuse text that does not fit as a whole.
 */
#include "kelvo/common/Number.h"

#include "kelvo/common/Strings.h"

#include <algorithm>
#include <cctype>

namespace {

// Decides two things at once: whether unreadable input falls back to the restore text or to the
// typed text, and whether writeBack is set. WhenUpdate follows the caller's update argument.
enum class Exchange { Always, WhenUpdate, Never };
// LikeNoNumber carries on to the unreadable branch, which gives kNoNumber and the fallback text.
// The other two return the empty text at once with writeBack false.
enum class Empty { ReturnAtOnce, LikeNoNumber, KeepTrimmed };
// None also switches the key word search off.
enum class Case { None, Upper, Lower };

// The text is folded to the row's keywordCase before the search, so find must be written in that
// case. A null find marks an unused entry.
struct Keyword {
    const char* find;
    const char* show;
    std::int32_t result;
};

// With sixteenBit set, the sign works modulo 0x10000 and the text gets four digits whatever the
// width, except for GplView at width 2.
struct VariantRule {
    Exchange exchange;
    Empty empty;
    bool sixteenBit;
    bool keepUnreadable;  // the text stays as trimmed instead of being restored
    bool rewrites;
    bool allowWidth5;
    Case keywordCase;
    Keyword keywords[2];
};

// One row per variant, in the order of NumberVariant.
constexpr VariantRule kRules[] = {
    /* CardPage      */ {Exchange::WhenUpdate, Empty::ReturnAtOnce, false, false, true, true, Case::None, {}},
    /* Options       */ {Exchange::WhenUpdate, Empty::LikeNoNumber, false, false, true, false, Case::None, {}},
    /* Monitor       */ {Exchange::Always, Empty::ReturnAtOnce, false, false, true, true, Case::None, {}},
    /* RegView       */ {Exchange::Always, Empty::LikeNoNumber, true, false, true, false, Case::None, {}},
    /* GplView       */ {Exchange::Always, Empty::LikeNoNumber, true, false, true, false, Case::None, {}},
    /* ParseNumber   */ {Exchange::Never, Empty::LikeNoNumber, true, false, true, false, Case::None, {}},
    /* BpView        */ {Exchange::Never, Empty::KeepTrimmed, true, true, false, false, Case::None, {}},
    /* MemView       */ {Exchange::WhenUpdate, Empty::LikeNoNumber, true, false, true, false, Case::Upper,
                         {{"CUR", "Curr", kKeywordCurrent}, {"ANY", "Any", kKeywordCurrent}}},
    /* AssmView      */ {Exchange::Always, Empty::LikeNoNumber, true, false, true, false, Case::Upper,
                         {{"CUR", "Curr", kNoNumber}, {"ANY", "Any", kNoNumber}}},
    /* BreakpointDlg */ {Exchange::Always, Empty::LikeNoNumber, true, false, true, false, Case::Upper,
                         {{"ANY", "Any", kKeywordAny}, {"CUR", "Current", kKeywordCurrent}}},
    /* CruSetup      */ {Exchange::Always, Empty::LikeNoNumber, true, false, true, false, Case::Lower,
                         {{"no", "none", kNoNumber}, {nullptr, nullptr, 0}}},
};

// Blanks at the end stay, and GetNumber then counts them as something following the number.
void TrimLeft(std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    s.erase(0, i);
}

}  // namespace

NumberField GetNumber(NumberVariant variant, std::string_view typed, std::string_view restore,
                      int width, bool update) {
    // The variant is used as an index without a check, so a new one needs its row at the same
    // position.
    const VariantRule& rule = kRules[static_cast<int>(variant)];
    const bool reads = rule.exchange == Exchange::Always ||
                       (rule.exchange == Exchange::WhenUpdate && update);
    const bool writes = reads;

    NumberField out;
    const std::string restoreCopy(reads ? restore : typed);
    std::string text(typed);
    TrimLeft(text);

    if (text.empty() && rule.empty != Empty::LikeNoNumber) {
        out.text = text;
        out.writeBack = false;
        return out;
    }

    if (rule.keywordCase != Case::None) {
        for (char& c : text) {
            unsigned char u = static_cast<unsigned char>(c);
            c = static_cast<char>(rule.keywordCase == Case::Upper ? std::toupper(u) : std::tolower(u));
        }
        for (const Keyword& k : rule.keywords) {
            // A key word counts anywhere in the text, and the first entry that matches wins: in
            // CruSetup "None" folds to "none", which contains "no".
            if (k.find && text.find(k.find) != std::string::npos) {
                out.text = k.show;
                out.value = k.result;
                // The Memory window shows a key word even when it was not asked to update.
                out.writeBack = writes || variant == NumberVariant::MemView;
                return out;
            }
        }
    }

    std::string work = text;
    // The prefix goes before the sign, so ">-10" is read, while "->10" leaves ">10" without a
    // leading digit and counts as unreadable.
    if (!work.empty() && work[0] == '>') work.erase(0, 1);
    enum { plain, negate, invert } sign = plain;
    if (!work.empty()) {
        // The sign is taken off here because ScanNumber would apply it too, and the number would
        // be negated twice.
        if (work[0] == '+') work.erase(0, 1);
        else if (work[0] == '-') { work.erase(0, 1); sign = negate; }
        else if (work[0] == '~') { work.erase(0, 1); sign = invert; }
    }
    TrimLeft(work);

    // A full stop anywhere makes the number decimal.  A number too long for 32 bits
    // reads as its lower 32 bits, as one longer than the field shows gives its lower digits.
    std::int32_t value = -1;
    bool gotFollowing = false;
    const std::string_view scanned = work.c_str();  // up to a NUL, where the C scan ended
    // Base 16 unless there is a full stop: "10" is 16, "10." is ten and "12.5" is 12, the scan
    // ending at the stop.
    const ScannedNumber n = ScanNumber(scanned, work.find('.') != std::string::npos ? 10 : 16);
    if (n.read) {
        value = static_cast<std::int32_t>(n.low);
        gotFollowing = n.end < scanned.size();
    }

    // Here -1 means that nothing was read, so eight Fs alone also end up here, while "FFFF" is
    // 65535 and passes.
    if (value == -1 && !gotFollowing) {
        out.text = rule.keepUnreadable ? text : restoreCopy;
        out.value = kNoNumber;
        out.writeBack = writes;
        return out;
    }

    std::uint32_t u = static_cast<std::uint32_t>(value);
    // Unsigned arithmetic wraps without overflow. For a typed "-1" the 16-bit variants get 0xFFFF,
    // or 65535, and the others 0xFFFFFFFF, or -1.
    if (sign == negate) u = rule.sixteenBit ? 0x10000u - u : 0u - u;
    else if (sign == invert) u = rule.sixteenBit ? u ^ 0xFFFFu : ~u;
    value = static_cast<std::int32_t>(u);

    out.text = text;
    if (rule.rewrites) {
        if (rule.sixteenBit) {
            // Only the text is cut: "12345" in a 16-bit variant shows 2345, but the value stays
            // 0x12345.
            if (variant == NumberVariant::GplView && width == 2) out.text = strings::Hex(u & 0xFF, 2);
            else out.text = strings::Hex(u & 0xFFFF, 4);
        } else {
            switch (width) {
            case 2: out.text = strings::Hex(u & 0xFF, 2); break;
            // Three digits show only 11 bits, so "FFF" becomes 7FF.
            case 3: out.text = strings::Hex(u & 0x7FF, 3); break;
            case 4: out.text = strings::Hex(u & 0xFFFF, 4); break;
            case 5: if (rule.allowWidth5) out.text = strings::Hex(u, 5); break;
            case 8: out.text = strings::Hex(u, 8); break;
            default: break;
            }
        }
    }
    out.value = value;
    out.writeBack = writes;
    return out;
}

// Rewrites text in place: "1f" becomes "001F" and gives 31. Unreadable text stays as it was,
// leading blanks included, and gives kNoNumber.
std::int32_t ParseNumber(std::string& text) {
    NumberField f = GetNumber(NumberVariant::ParseNumber, text, text);
    text = f.text;
    return f.value;
}

ScannedNumber ScanNumber(std::string_view text, int base) {
    ScannedNumber n;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
    const bool prefix = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    // Base 0 goes by the prefix: "0x10" is 16, "010" is 8 and "10" is ten.
    if (base == 0) base = prefix ? 16 : i < text.size() && text[i] == '0' ? 8 : 10;
    if (base == 16 && prefix) {
        i += 2;
        // A prefix alone counts as read, so "0x" gives 0.
        n.read = true;
    }
    // The lower 32 bits wrap from digit to digit; the magnitude stops growing just past
    // them, so no length of text overflows either.
    constexpr std::uint64_t kPast32Bits = 0x100000000u;
    const auto b = static_cast<std::uint32_t>(base);
    std::uint32_t low = 0;
    // HexDigit's value is checked against the base, so "19" in base 8 stops at the 9.
    for (int d; i < text.size() && (d = strings::HexDigit(text[i])) >= 0 && d < base; ++i) {
        n.magnitude = std::min<std::uint64_t>(n.magnitude * b + static_cast<std::uint32_t>(d), kPast32Bits);
        low = low * b + static_cast<std::uint32_t>(d);
        n.read = true;
    }
    // The index of the first character not used. It may lie past blanks and a sign even when no
    // digit was read, so callers check read first.
    n.end = i;
    n.low = n.negative ? 0u - low : low;
    return n;
}

// Blanks may surround the number but nothing else may follow it. On failure value is left
// untouched.
bool WholeDecimal(std::string_view text, int& value) {
    const ScannedNumber n = ScanNumber(text, 10);
    if (!n.read || !n.FitsInt()) return false;
    for (std::size_t i = n.end; i < text.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i]))) return false;
    value = static_cast<int>(n.low);
    return true;
}

// Gives 0 to 0xFFFF, so -1 is free to mean failure. Trailing blanks fail, "12345" gives 0x2345 and
// "-1" gives 0xFFFF.
int PlainHexWord(const std::string& text) {
    const ScannedNumber n = ScanNumber(text, 16);
    if (!n.read || n.end != text.size()) return -1;
    return static_cast<int>(n.low & 0xFFFFu);
}
