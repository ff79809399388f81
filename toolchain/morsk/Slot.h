#pragma once
// A numbered output slot.  Trailing blanks never reach the file: a blank is only counted
// and written when something other than a blank or a line end follows it.
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace morsk {

class CSlot {
public:
    // Writes to a stream owned by someone else (standard output); no name.
    void OpenStream(std::ostream& out);
    // Opens a file for writing; false with the system's text for the cause when it fails.
    bool OpenFile(const std::string& path, std::string& cause);
    void Close();
    bool IsOpen() const { return m_out != nullptr; }
    const std::string& Name() const { return m_name; }
    unsigned Lines() const { return m_lines; }

    void Write(std::string_view text);

private:
    std::unique_ptr<std::ofstream> m_file;
    std::ostream* m_out = nullptr;
    std::string m_name;
    unsigned m_pendingBlanks = 0;
    bool m_atLineEnd = true;
    unsigned m_lines = 0;
};

}  // namespace morsk
