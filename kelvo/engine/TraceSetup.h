#pragma once
// What the "Trace mode setup" dialog edits: the 49 switches of one log (its 48 line-kind
// and field switches and "Circular file"), the note and the maximum size in kilobytes.
// The application fills a copy from the log, the dialog changes the copy, and only OK
// puts it back.
#include <array>
#include <cstdint>
#include <string>

class CTraceLog;

struct TraceSetupField {
    int field;        // position in the dialog's field list
    int control;      // the check box's control number
    const char* label;
    const char* group;
    int logSwitch;    // the log's switch number, 0 for "Circular file"
};

class CTraceSetup {
public:
    static constexpr int kBoxes = 49;
    static const std::array<TraceSetupField, kBoxes>& Boxes();
    // Controls that a note greys: the processor and instruction boxes of the patch log.
    static bool GreyedByNote(int control);

    // Fills from a log; the patch log shows its size as ">%04X" and its note.
    void Fill(const CTraceLog& log, bool patchLog);
    // Puts the switches back and reads the size field.  The size changes only for a
    // number of at least 1 kilobyte that fits the log's 32-bit size: 0 keeps the size as
    // the dialog says, and so does text from which no number can be read.
    void Apply(CTraceLog& log) const;

    std::array<std::int32_t, kBoxes> m_checks{};  // in the order of Boxes()
    std::string m_note;
    std::string m_sizeText;
};
