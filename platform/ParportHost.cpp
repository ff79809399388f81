/*
 * Reaches a PC parallel port in one of two ways, chosen once in the constructor: direct port I/O,
 * or a claimed ppdev device when the low registers are refused. Read and Write try the raw path
 * first, then the descriptor; where neither serves a register, a read gives 0xFF and a write is
 * dropped. The wide writes go out as one bus access when the raw range covers them, and otherwise
 * fall back to the base class. What could not be reached is put into words during construction and
 * kept in m_problem.
 */
#include "platform/ParportHost.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__linux__)
#include <linux/ppdev.h>
#define TISUITE_HAVE_PPDEV 1
#endif
#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>
#define TISUITE_HAVE_RAW_IO 1
#endif

namespace plat {

namespace {
std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%03x", v);
    return buf;
}
}  // namespace

std::string HostParport::FindPpdevFor(std::uint16_t base, const std::string& procDir) {
    std::error_code ec;
    // With the error_code form, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(procDir, ec)) {
        std::ifstream in(entry.path() / "base-addr");
        unsigned long value = 0;
        // The number is read as decimal, so 888 matches the base 0x378. An entry without a
        // readable base-addr fails the extraction and is skipped.
        if (!(in >> value) || value != base) continue;
        return "/dev/" + entry.path().filename().string();
    }
    return {};
}

HostParport::HostParport(std::uint16_t base) : m_base(base) {
#ifdef TISUITE_HAVE_RAW_IO
    m_rawLow = ioperm(base, 8, 1) == 0;
    // Asked for separately, so that a refusal here leaves the low registers usable. For the base
    // 0x378 the two ranges are 0x378-0x37F and 0x778-0x77A.
    m_rawHigh = ioperm(base + 0x400u, 3, 1) == 0;
#endif
    if (!m_rawLow) {
#ifdef TISUITE_HAVE_PPDEV
        m_device = FindPpdevFor(base);
        if (!m_device.empty()) {
            m_fd = ::open(m_device.c_str(), O_RDWR);
            // A descriptor that cannot be claimed is closed and reset to -1, so the other methods
            // can take m_fd >= 0 to mean open and claimed.
            if (m_fd >= 0 && ioctl(m_fd, PPCLAIM) != 0) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
#endif
    }
    std::ostringstream why;
    if (!m_rawLow || !m_rawHigh) {
        why << "No raw access to the I/O ports";
        if (!m_rawLow) why << " " << Hex(base) << "-" << Hex(base + 7u);
        // With the base 0x378 and both ranges refused, the text reads "0x378-0x37f and
        // 0x778-0x77a".
        if (!m_rawHigh) why << (m_rawLow ? " " : " and ") << Hex(base + 0x400u) << "-" << Hex(base + 0x402u);
        why << " (needs root or CAP_SYS_RAWIO).";
        if (!m_rawLow) {
            if (m_fd >= 0)
                why << " Using " << m_device << " for data, status and control; the EPP and ECP registers are not reached.";
            else if (!m_device.empty())
                why << " Cannot open or claim " << m_device << ".";
            else
                why << " No parallel port device with the base " << Hex(base) << " (is the ppdev module loaded?).";
        }
    }
    m_problem = why.str();
}

HostParport::~HostParport() {
#ifdef TISUITE_HAVE_PPDEV
    if (m_fd >= 0) {
        // The claim is given back while the descriptor is still open, since the ioctl needs it.
        ioctl(m_fd, PPRELEASE);
        ::close(m_fd);
    }
#endif
}

bool HostParport::RawReaches(unsigned offset) const {
    if (offset < 8) return m_rawLow;
    if (offset >= 0x400 && offset <= 0x402) return m_rawHigh;
    return false;
}

bool HostParport::Reaches(unsigned offset) const {
    return RawReaches(offset) || (m_fd >= 0 && offset <= portreg::Control);
}

std::string HostParport::Describe() const {
    if (m_rawLow) return "raw I/O at " + Hex(m_base);
    if (m_fd >= 0) return "ppdev " + m_device;
    return "no port";
}

std::uint8_t HostParport::Read(unsigned offset) {
#ifdef TISUITE_HAVE_RAW_IO
    if (RawReaches(offset)) return inb(std::uint16_t(m_base + offset));
#endif
#ifdef TISUITE_HAVE_PPDEV
    if (m_fd >= 0 && offset <= portreg::Control) {
        unsigned char v = 0xFF;
        const unsigned long req = offset == 0 ? PPRDATA : offset == 1 ? PPRSTATUS : PPRCONTROL;
        if (ioctl(m_fd, req, &v) != 0) return 0xFF;
        // Bit 5 comes from the last Write, not from the device: after writing 0x2C, line bits of
        // 0x0C read back as 0x2C. Bits 4, 6 and 7 read 0 on this path.
        if (offset == portreg::Control) v = std::uint8_t((v & 0x0F) | m_direction);
        return v;
    }
#endif
    (void)offset;
    return 0xFF;
}

void HostParport::Write(unsigned offset, std::uint8_t value) {
#ifdef TISUITE_HAVE_RAW_IO
    if (RawReaches(offset)) {
        outb(value, std::uint16_t(m_base + offset));
        return;
    }
#endif
#ifdef TISUITE_HAVE_PPDEV
    if (m_fd >= 0) {
        unsigned char v = value;
        if (offset == portreg::Data) {
            ioctl(m_fd, PPWDATA, &v);
        } else if (offset == portreg::Control) {
            // ppdev writes only the four line bits; the direction goes through its own call.
            int reverse = (value & 0x20) ? 1 : 0;
            // Remembered for Read. A value of 0x2C gives reverse = 1, m_direction = 0x20 and line
            // bits 0x0C.
            m_direction = std::uint8_t(value & 0x20);
            ioctl(m_fd, PPDATADIR, &reverse);
            v = std::uint8_t(value & 0x0F);
            ioctl(m_fd, PPWCONTROL, &v);
        }
    }
#endif
    (void)offset;
    (void)value;
}

void HostParport::Write16(unsigned offset, std::uint16_t value) {
#ifdef TISUITE_HAVE_RAW_IO
    if (RawReaches(offset) && RawReaches(offset + 1)) {
        outw(value, std::uint16_t(m_base + offset));
        return;
    }
#endif
    ParallelPort::Write16(offset, value);
}

void HostParport::Write32(unsigned offset, std::uint32_t value) {
#ifdef TISUITE_HAVE_RAW_IO
    // Testing both ends is enough, because the two raw ranges lie far apart: offset 4 ends at 7
    // and goes out whole, offset 5 ends at 8 and takes the fallback.
    if (RawReaches(offset) && RawReaches(offset + 3)) {
        outl(value, std::uint16_t(m_base + offset));
        return;
    }
#endif
    ParallelPort::Write32(offset, value);
}

}  // namespace plat
