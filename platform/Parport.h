#pragma once
// The PC parallel port, reached register by register.  Offsets count from the port's
// base: 0 data, 1 status, 2 control, 3 EPP address, 4 to 7 EPP data, and the ECP
// registers at 0x400 (FIFO or configuration A), 0x401 (configuration B) and 0x402 (ECR).
// Reads and writes cannot fail from the caller's side: a register that the backend
// cannot reach reads 0xFF, as a bus without hardware does, and ignores writes;
// Reaches() and Problem() say which registers those are and why.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

namespace portreg {
inline constexpr unsigned Data = 0, Status = 1, Control = 2, EppAddress = 3, EppData = 4;
inline constexpr unsigned EcpFifo = 0x400, EcpConfigA = 0x400, EcpConfigB = 0x401, Ecr = 0x402;
}  // namespace portreg

class ParallelPort {
public:
    virtual ~ParallelPort() = default;
    virtual std::uint16_t Base() const = 0;
    virtual std::uint8_t Read(unsigned offset) = 0;
    virtual void Write(unsigned offset, std::uint8_t value) = 0;
    // One 16-bit or 32-bit bus cycle starting at the offset (the EPP registers take them
    // as one transfer).  Backends without wide cycles write the bytes low first.
    virtual void Write16(unsigned offset, std::uint16_t value);
    virtual void Write32(unsigned offset, std::uint32_t value);
    virtual bool Reaches(unsigned offset) const = 0;
    // Empty when every register is reached; else which access is missing.
    virtual std::string Problem() const { return {}; }
    // A short name of the backend for the user ("ppdev /dev/parport0", "raw I/O").
    virtual std::string Describe() const = 0;
};

// A port without hardware behind it.
class NullParport : public ParallelPort {
public:
    explicit NullParport(std::uint16_t base, std::string problem)
        : m_base(base), m_problem(std::move(problem)) {}
    std::uint16_t Base() const override { return m_base; }
    std::uint8_t Read(unsigned) override { return 0xFF; }
    void Write(unsigned, std::uint8_t) override {}
    bool Reaches(unsigned) const override { return false; }
    std::string Problem() const override { return m_problem; }
    std::string Describe() const override { return "no port"; }

private:
    std::uint16_t m_base;
    std::string m_problem;
};

// Opens the port at a base address the best way this machine allows: raw port access
// when the process may have it (root or CAP_SYS_RAWIO), else the kernel's ppdev device of
// that base for data, status and control, else a NullParport.  The environment variable
// TISUITE_PARPORT=sim gives a SimulatedParport instead, to try the programs without a port.
std::unique_ptr<ParallelPort> OpenParallelPortOnHost(std::uint16_t base);

// What the programs call to open a port; tests install a factory of their own.
using ParportFactory = std::function<std::unique_ptr<ParallelPort>(std::uint16_t base)>;
std::unique_ptr<ParallelPort> OpenParallelPort(std::uint16_t base);
void SetParportFactory(ParportFactory factory);  // an empty factory restores the host one

}  // namespace plat
