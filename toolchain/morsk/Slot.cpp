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
    m_out = &out;
}

bool CSlot::OpenFile(const std::string& path, std::string& cause) {
    Close();
    if (!m_file.Open(path)) {
        cause = std::strerror(m_file.Error());
        return false;
    }
    m_name = path;
    return true;
}

bool CSlot::Close(std::string& cause) {
    bool ok = true;
    if (m_file.IsOpen()) {
        Drain();
        ok = m_file.Commit();
        if (!ok) cause = std::strerror(m_file.Error());
    } else if (m_out) {
        errno = 0;
        m_out->flush();
        ok = static_cast<bool>(*m_out);
        if (!ok && m_streamError == 0) m_streamError = errno ? errno : EIO;
        if (!ok) cause = std::strerror(m_streamError);
    }
    Reset();
    return ok;
}

void CSlot::Discard() {
    if (m_out) m_out->flush();
    Reset();
}

void CSlot::Reset() {
    m_file.Discard();
    m_buffer.clear();
    m_out = nullptr;
    m_streamError = 0;
    m_name.clear();
    m_pendingBlanks = 0;
    m_atLineEnd = true;
    m_lines = 0;
}

void CSlot::Put(char c) {
    if (m_out) {
        if (!m_out->put(c) && m_streamError == 0) m_streamError = errno ? errno : EIO;
        return;
    }
    m_buffer += c;
    if (m_buffer.size() >= kChunk) Drain();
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
