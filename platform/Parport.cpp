/*
 * Lets an installed factory choose the port backend before the host does, and breaks wide writes
 * into single bytes.
 */
#include "platform/Parport.h"

#include <cstdlib>
#include <cstring>

#include "platform/ParportHost.h"
#include "platform/ParportSim.h"

namespace plat {

void ParallelPort::Write16(unsigned offset, std::uint16_t value) {
    Write(offset, std::uint8_t(value));
    Write(offset + 1, std::uint8_t(value >> 8));
}

void ParallelPort::Write32(unsigned offset, std::uint32_t value) {
    // 0x11223344 at offset 4 puts 0x44 at 4 first and ends with 0x11 at 7.
    for (unsigned i = 0; i < 4; ++i) Write(offset + i, std::uint8_t(value >> (8 * i)));
}

std::unique_ptr<ParallelPort> OpenParallelPortOnHost(std::uint16_t base) {
    const char* choice = std::getenv("TISUITE_PARPORT");
    if (choice && std::strcmp(choice, "sim") == 0) return std::make_unique<SimulatedParport>(base);
    return std::make_unique<HostParport>(base);
}

namespace {
ParportFactory& Factory() {
    // Built on first use, so static initialisers elsewhere can already set it.
    static ParportFactory factory;
    return factory;
}
}  // namespace

std::unique_ptr<ParallelPort> OpenParallelPort(std::uint16_t base) {
    // A null from the factory is returned as it is, without trying the host.
    if (Factory()) return Factory()(base);
    return OpenParallelPortOnHost(base);
}

void SetParportFactory(ParportFactory factory) { Factory() = std::move(factory); }

}  // namespace plat
