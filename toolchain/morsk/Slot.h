#pragma once
// A numbered output slot.  Trailing blanks never reach the file: a blank is only counted
// and written when something other than a blank or a line end follows it.
// A named file is written beside its target and put in its place when the slot closes,
// so a run that cannot write it whole leaves the old file as it was.  A stream (standard
// output) gets nothing before the slot closes either: a run that ends in an error sends
// it nothing at all.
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
    // Closes the slot: Finish, then PutInPlace.
    bool Close(std::string& cause);
    void Close() {
        std::string cause;
        Close(cause);
    }
    // The first half of closing: a file is made whole on the disk, but its old contents
    // stay; a stream gets what was written and is flushed.  False with the system's text
    // for the cause when that failed: the slot is then closed, a file keeping what it held.
    bool Finish(std::string& cause);
    // The second half: a finished file takes the place of the old one.  The slot is closed.
    bool PutInPlace(std::string& cause);
    // Closes the slot; a file keeps what it held before the run, a stream gets nothing.
    void Discard();
    bool IsOpen() const { return m_open; }
    bool IsFile() const { return m_open && m_isFile; }
    // The file of a file slot, for renaming it together with others once it is finished.
    plat::CAtomicFile& File() { return m_file; }
    // The stream of a stream slot, which Finish hands what was written.
    plat::CStreamOutput& Stream() { return m_stream; }
    const std::string& Name() const { return m_name; }
    unsigned Lines() const { return m_lines; }

    void Write(std::string_view text);

private:
    void Put(char c);
    void Drain();
    void Reset();

    plat::CAtomicFile m_file;
    plat::CStreamOutput m_stream;
    std::string m_buffer;
    bool m_open = false;
    bool m_isFile = false;
    std::string m_name;
    unsigned m_pendingBlanks = 0;
    bool m_atLineEnd = true;
    unsigned m_lines = 0;
};

}  // namespace morsk
