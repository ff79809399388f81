/*
 * Formats items as object text and packs them into records of limited width, passing the text to a
 * sink. WriteItem looks up the layout, ends the current record through EndRecord if the item would
 * not fit, then appends the fields. m_column tracks the open record, so the last one needs a ":"
 * item, an F or a tag of 0 to close it.
 */
#include "toolchain/objcode/ObjectWriter.h"

#include "toolchain/objcode/ObjectTags.h"

namespace objcode {

namespace {

const char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void AppendName(std::string& out, std::string_view name, int width) {
    // Longer names are cut and shorter ones padded, so the subtraction below cannot wrap.
    std::string_view cut = name.substr(0, static_cast<std::size_t>(width));
    out += cut;
    out.append(static_cast<std::size_t>(width) - cut.size(), ' ');
}

}  // namespace

CObjectWriter::CObjectWriter(Sink sink) : m_sink(std::move(sink)) {}

// The string is captured by reference and must outlive the writer.
CObjectWriter::CObjectWriter(std::string& out)
    : m_sink([&out](std::string_view text) { out += text; }) {}

void CObjectWriter::Put(std::string_view text) {
    if (m_sink) m_sink(text);
}

void CObjectWriter::EndRecord() {
    // Nothing is open, so no empty record is written.
    if (m_column == 0) return;
    Put("F");
    Put(kLineEnd);
    m_column = 0;
}

int CObjectWriter::WriteItem(char tag, unsigned first, unsigned second, std::string_view text) {
    if (tag == 0) {
        EndRecord();
        return 1;
    }
    const TagLayout* layout = FindTag(tag);
    if (!layout) return 0;
    if (tag == 'F') {
        // An explicit end of record is written whatever the record holds.
        Put("F");
        Put(kLineEnd);
        m_column = 0;
        return 1;
    }
    // A width of 79 overflows any record that already holds something, which forces these items to
    // column 0.
    const int width = layout->beginsRecord ? kRecordLimit - 1 : layout->width;
    // At column 74 a 5-column item fits and leaves room for F; at column 75 it starts a new
    // record.
    if (m_column + width >= kRecordLimit) EndRecord();

    std::string item(1, tag);
    const unsigned values[2] = {first, second};
    int nextValue = 0;
    for (const char* kind = layout->fields; *kind; ++kind) {
        switch (*kind) {
        case 'h': AppendHex(item, values[nextValue++ & 1] & 0xFFFF, 4); break;
        case 'x': AppendHex(item, values[nextValue++ & 1] & 0xFF, 2); break;
        case 'n':
        case 'N': AppendName(item, text, FieldWidth(*kind)); break;
        case 't': item += text; break;
        }
    }
    if (tag == ':') {
        item += kLineEnd;
        Put(item);
        m_column = 0;
        return 1;
    }
    Put(item);
    // Counts the real length, not the 79 assumed above for items that begin a record.
    m_column += static_cast<int>(item.size());
    return 1;
}

}  // namespace objcode
