#include "toolchain/morsk/Slot.h"

#include <cerrno>
#include <cstring>

namespace morsk {

void CSlot::OpenStream(std::ostream& out) {
    Close();
    m_out = &out;
}

bool CSlot::OpenFile(const std::string& path, std::string& cause) {
    Close();
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!*file) {
        cause = std::strerror(errno);
        return false;
    }
    m_file = std::move(file);
    m_out = m_file.get();
    m_name = path;
    return true;
}

void CSlot::Close() {
    if (m_out) m_out->flush();
    m_file.reset();
    m_out = nullptr;
    m_name.clear();
    m_pendingBlanks = 0;
    m_atLineEnd = true;
    m_lines = 0;
}

void CSlot::Write(std::string_view text) {
    if (!m_out) return;
    for (char c : text) {
        if (c == ' ') {
            ++m_pendingBlanks;
        } else if (c == '\n') {
            m_pendingBlanks = 0;
            m_out->put('\n');
            m_atLineEnd = true;
            ++m_lines;
        } else {
            for (; m_pendingBlanks > 0; --m_pendingBlanks) m_out->put(' ');
            m_out->put(c);
            m_atLineEnd = false;
        }
    }
}

}  // namespace morsk
