#pragma once
// What Quorin's four pages share: the port base (0x378 at every start), the update mode
// (1, "On changes", at every start) and the open port.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Parport.h"

namespace quorin {

enum UpdateMode { Manual = 0, OnChanges = 1, Continuous = 2 };

class CPortTestApp {
public:
    std::uint16_t m_base = 0x378;
    int m_mode = OnChanges;

    // The port at a base, opened again when the base changes.
    plat::ParallelPort& PortAt(std::uint16_t base) {
        if (!m_port || m_port->Base() != base) m_port = plat::OpenParallelPort(base);
        return *m_port;
    }

private:
    std::unique_ptr<plat::ParallelPort> m_port;
};

// Reads up to maxDigits hexadecimal digits after blanks and an optional "0x", as "%2x"
// and its kin do; 1 when a digit was read.
int ScanHex(const std::string& text, int maxDigits, std::uint32_t& value);

}  // namespace quorin
