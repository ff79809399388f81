#pragma once
// The real port on Linux.  Raw port access (ioperm, root or CAP_SYS_RAWIO) reaches every
// register; without it the kernel's ppdev device of the same base (/dev/parportN, the base
// read from /proc/sys/dev/parport/parportN/base-addr) gives data, status and control,
// with the direction bit through PPDATADIR.  Registers neither can reach read 0xFF.
#include <cstdint>
#include <string>

#include "platform/Parport.h"

namespace plat {

class HostParport : public ParallelPort {
public:
    explicit HostParport(std::uint16_t base);
    ~HostParport() override;
    HostParport(const HostParport&) = delete;
    HostParport& operator=(const HostParport&) = delete;

    std::uint16_t Base() const override { return m_base; }
    std::uint8_t Read(unsigned offset) override;
    void Write(unsigned offset, std::uint8_t value) override;
    void Write16(unsigned offset, std::uint16_t value) override;
    void Write32(unsigned offset, std::uint32_t value) override;
    bool Reaches(unsigned offset) const override;
    std::string Problem() const override { return m_problem; }
    std::string Describe() const override;

    // The ppdev device whose base is this one, read from the kernel's parport entries
    // under the given folder; empty when there is none.
    static std::string FindPpdevFor(std::uint16_t base,
                                    const std::string& procDir = "/proc/sys/dev/parport");

private:
    bool RawReaches(unsigned offset) const;

    std::uint16_t m_base;
    bool m_rawLow = false;   // base .. base+7
    bool m_rawHigh = false;  // base+0x400 .. base+0x402
    int m_fd = -1;           // claimed ppdev device
    std::string m_device;
    std::uint8_t m_direction = 0;  // ppdev keeps bit 5 of the control register apart
    std::string m_problem;
};

}  // namespace plat
