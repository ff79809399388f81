#pragma once
// The source of slot 0: a stack of open files, the main source at the bottom, read one
// character at a time with line ends folded, trigraphs replaced and lines joined.
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace morsk {

class CSourceReader {
public:
    static constexpr int kMaxFiles = 10;
    static constexpr int kLineEnd = '\n';
    static constexpr int kEnd = -1;

    struct Position {
        std::string name;
        unsigned line;
    };

    CSourceReader(std::ostream& err, const std::filesystem::path& workDir) : m_err(err), m_workDir(workDir) {}

    // Pushes a file (the main source when the stack is empty); false when it cannot be
    // opened, and on a full stack (the caller reports that, Full tells it beforehand).
    bool Push(const std::string& name);
    bool Full() const { return static_cast<int>(m_stack.size()) >= kMaxFiles; }
    int Depth() const { return static_cast<int>(m_stack.size()); }
    void CloseAll() { m_stack.clear(); }
    bool IsOpen() const { return !m_stack.empty(); }
    // How many files could not be opened, or read to their end, in this run; each was
    // reported.
    int OpenFailures() const { return m_openFailures; }
    // A file that was opened for reading: its name as the source gave it, and the path
    // the folder resolves it to.
    struct Input {
        std::string name;
        std::filesystem::path path;
    };
    // Every file opened for reading in this run: an output is never put over one of them.
    const std::vector<Input>& Inputs() const { return m_inputs; }
    // Reads one logical line without its line end; false at the end of the input.
    bool ReadLogicalLine(std::string& line);
    // Innermost file first: each file's name and the line of its current statement.
    std::vector<Position> Positions() const;
    bool Exists(const std::string& name) const;

private:
    struct Entry {
        std::unique_ptr<std::istream> stream;
        std::string name;
        std::vector<int> pushback;
        unsigned line = 1;
        unsigned lastLine = 1;
        int pendingEnd = 0;  // '\r', '\n' or 0
        bool midLine = false;  // characters read since the last line end
        bool readFailed = false;  // the stream broke off before its end: reported once
    };
    int Raw(Entry& e);
    int Get(Entry& e);
    int Read(Entry& e);
    int ReadChar();

    std::ostream& m_err;
    std::filesystem::path m_workDir;
    std::vector<Entry> m_stack;
    int m_openFailures = 0;
    std::vector<Input> m_inputs;
};

}  // namespace morsk
