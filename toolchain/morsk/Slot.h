#pragma once
// A numbered output slot.  Trailing blanks never reach the file: a blank is only counted
// and written when something other than a blank or a line end follows it.
// A named file is written beside its target and put in its place when the slot closes,
// so a run that cannot write it whole leaves the old file as it was.
#include <ostream>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace morsk {

class CSlot {
public:
    // Writes to a stream owned by someone else (standard output); no name.
    void OpenStream(std::ostream& out);
    // Opens a file for writing; false with the system's text for the cause when it fails.
    bool OpenFile(const std::string& path, std::string& cause);
    // Closes the slot; false with the system's text for the cause when what was written
    // did not all reach its file or stream.
    bool Close(std::string& cause);
    void Close() {
        std::string cause;
        Close(cause);
    }
    // Closes the slot; a file keeps what it held before the run.  A stream is flushed.
    void Discard();
    bool IsOpen() const { return m_out != nullptr || m_file.IsOpen(); }
    bool IsFile() const { return m_file.IsOpen(); }
    const std::string& Name() const { return m_name; }
    unsigned Lines() const { return m_lines; }

    void Write(std::string_view text);

private:
    void Put(char c);
    void Drain();
    void Reset();

    plat::CAtomicFile m_file;
    std::string m_buffer;
    std::ostream* m_out = nullptr;
    int m_streamError = 0;  // errno when the stream first refused a character
    std::string m_name;
    unsigned m_pendingBlanks = 0;
    bool m_atLineEnd = true;
    unsigned m_lines = 0;
};

}  // namespace morsk
