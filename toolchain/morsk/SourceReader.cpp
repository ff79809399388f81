#include "toolchain/morsk/SourceReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/Files.h"

namespace morsk {

bool CSourceReader::Exists(const std::string& name) const {
    std::error_code ec;
    return std::filesystem::exists(plat::ResolveIn(m_workDir, name), ec);
}

bool CSourceReader::Push(const std::string& name) {
    if (Full()) return false;
    const std::filesystem::path path = plat::ResolveIn(m_workDir, name);
    if (const char* reason = plat::NotARegularFile(path)) {
        m_err << "Erreur ouverture fichier entree: " << reason << "\n";
        ++m_openFailures;
        return false;
    }
    errno = 0;
    auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (!*file) {
        m_err << "Erreur ouverture fichier entree: " << std::strerror(errno ? errno : EIO) << "\n";
        ++m_openFailures;
        return false;
    }
    // A file included over and over is one input.
    if (std::none_of(m_inputs.begin(), m_inputs.end(), [&](const Input& in) { return in.path == path; }))
        m_inputs.push_back({name, path});
    Entry e;
    e.stream = std::move(file);
    e.name = name;
    m_stack.push_back(std::move(e));
    return true;
}

int CSourceReader::Raw(Entry& e) {
    for (;;) {
        int c = e.stream->get();
        if (c == std::char_traits<char>::eof()) {
            // A read error looks like the end of the file to get(): the source would be
            // taken as shorter than it is, and the run as sound.
            if (e.stream->bad() && !e.readFailed) {
                e.readFailed = true;
                m_err << "Erreur lecture fichier entree " << e.name << ": " << std::strerror(EIO) << "\n";
                ++m_openFailures;
            }
            return kEnd;
        }
        if (c == '\r' || c == '\n') {
            if (e.pendingEnd != 0 && e.pendingEnd != c) {
                // the second half of CR LF or LF CR
                e.pendingEnd = 0;
                continue;
            }
            e.pendingEnd = c;
            e.lastLine = e.line;
            ++e.line;
            return kLineEnd;
        }
        e.pendingEnd = 0;
        e.lastLine = e.line;
        if (c == '\t' || c == 127) c = ' ';
        return c;
    }
}

int CSourceReader::Get(Entry& e) {
    if (!e.pushback.empty()) {
        int c = e.pushback.back();
        e.pushback.pop_back();
        return c;
    }
    return Raw(e);
}

int CSourceReader::Read(Entry& e) {
    int c = Get(e);
    if (c != '?') return c;
    int second = Get(e);
    if (second == '?') {
        int third = Get(e);
        static const char from[] = "!'()-/<=>";
        static const char to[] = "|^[]~\\{#}";
        if (third > 0) {
            if (const char* p = std::strchr(from, third)) return to[p - from];
        }
        e.pushback.push_back(third);
    }
    e.pushback.push_back(second);
    return '?';
}

int CSourceReader::ReadChar() {
    while (!m_stack.empty()) {
        Entry& e = m_stack.back();
        int c = Read(e);
        if (c != kEnd) {
            e.midLine = c != kLineEnd;
            return c;
        }
        // A last line without its line end still ends with its file: read on, it would
        // be joined to the next line of the file that included this one, and an include
        // there would run after this file was closed, over and over.
        if (e.midLine) {
            e.midLine = false;
            return kLineEnd;
        }
        // a pushed-back end of file stays at the end of its file
        m_stack.pop_back();
    }
    return kEnd;
}

bool CSourceReader::ReadLogicalLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        int c = ReadChar();
        if (c == kEnd) return any;
        any = true;
        if (c == kLineEnd) {
            if (!line.empty() && line.back() == '\\') {
                line.pop_back();
                continue;
            }
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
}

std::vector<CSourceReader::Position> CSourceReader::Positions() const {
    std::vector<Position> out;
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) out.push_back({it->name, it->lastLine});
    return out;
}

}  // namespace morsk
