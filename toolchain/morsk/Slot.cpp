#include "toolchain/morsk/Slot.h"

#include <cerrno>
#include <cstring>

namespace morsk {

namespace {
// What a file slot gathers before handing it to the system.
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

void CSlot::OpenStream(std::ostream& out) {
    Close();
    m_stream.Open(out);
    m_open = true;
}

bool CSlot::OpenFile(const std::string& path, std::string& cause) {
    Close();
    if (!m_file.Open(path)) {
        cause = std::strerror(m_file.Error());
        return false;
    }
    m_name = path;
    m_open = m_isFile = true;
    return true;
}

bool CSlot::Close(std::string& cause) { return Finish(cause) && PutInPlace(cause); }

bool CSlot::Finish(std::string& cause) {
    if (!m_open) return true;
    bool ok = true;
    if (m_isFile) {
        Drain();
        ok = m_file.Finish();
        if (!ok) cause = std::strerror(m_file.Error());
    } else {
        // The stream was held back until now, so that a failed run sends it nothing.
        ok = m_stream.Write(m_buffer);
        if (!ok) cause = std::strerror(m_stream.Error() ? m_stream.Error() : EIO);
        m_buffer.clear();
    }
    if (!ok) Reset();
    return ok;
}

bool CSlot::PutInPlace(std::string& cause) {
    if (!m_open) return true;
    const bool ok = !m_isFile || m_file.PutInPlace();
    if (!ok) cause = std::strerror(m_file.Error());
    Reset();
    return ok;
}

void CSlot::Discard() { Reset(); }

void CSlot::Reset() {
    m_file.Discard();
    m_stream.Close();
    m_buffer.clear();
    m_open = m_isFile = false;
    m_name.clear();
    m_pendingBlanks = 0;
    m_atLineEnd = true;
    m_lines = 0;
}

void CSlot::Put(char c) {
    m_buffer += c;
    if (m_isFile && m_buffer.size() >= kChunk) Drain();
}

void CSlot::Drain() {
    // A failed write is kept by the file, which then refuses to be committed.
    m_file.Write(m_buffer);
    m_buffer.clear();
}

void CSlot::Write(std::string_view text) {
    if (!IsOpen()) return;
    for (char c : text) {
        if (c == ' ') {
            ++m_pendingBlanks;
        } else if (c == '\n') {
            m_pendingBlanks = 0;
            Put('\n');
            m_atLineEnd = true;
            ++m_lines;
        } else {
            for (; m_pendingBlanks > 0; --m_pendingBlanks) Put(' ');
            Put(c);
            m_atLineEnd = false;
        }
    }
}

}  // namespace morsk
