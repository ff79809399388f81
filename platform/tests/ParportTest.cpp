/*
 * Pins down the register behaviour of the simulated parallel port, then the replaceable factory
 * that opens ports and the lookup of a ppdev device by base address. The simulator tests build
 * fresh ports of their own, so no pin, latch, FIFO or log carries over. Where the mode matters
 * they first select it through the top three bits of the ECR, since the same offset can behave
 * differently from mode to mode. The last two tests touch the process-wide factory and the
 * temporary folder, and put both back at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/Parport.h"
#include "platform/ParportHost.h"
#include "platform/ParportSim.h"

using plat::SimulatedParport;
namespace reg = plat::portreg;

namespace {

// One control byte with the level expected on each pin. Bits 0, 1 and 3 reach pins 1, 14 and 17
// inverted, while bit 2 reaches pin 16 as it is: 0x0B pulls all four low and 0x04 lifts all four.
struct PinCase {
    std::uint8_t control;
    bool pin1, pin14, pin16, pin17;
};

TEST(SimulatedParport, ControlRegisterDrivesPinsWithInversions) {
    const PinCase cases[] = {
        {0x00, true, true, false, true},
        {0x0B, false, false, false, false},
        {0x04, true, true, true, true},
        {0x0F, false, false, true, false},
    };
    for (const auto& c : cases) {
        SimulatedParport port;
        port.Write(reg::Control, c.control);
        SCOPED_TRACE(int(c.control));
        EXPECT_EQ(port.OutputPin(1), c.pin1);
        EXPECT_EQ(port.OutputPin(14), c.pin14);
        EXPECT_EQ(port.OutputPin(16), c.pin16);
        EXPECT_EQ(port.OutputPin(17), c.pin17);
    }
}

TEST(SimulatedParport, StatusRegisterInvertsBusyOnly) {
    SimulatedParport port;
    for (int pin : {10, 11, 12, 13, 15}) port.SetInputPin(pin, true);
    // The mask drops the three low bits, which this test leaves open. Pin 11 is bit 7 and
    // inverted, so five high pins give 0x78, not 0xF8.
    EXPECT_EQ(port.Read(reg::Status) & 0xF8, 0x78);  // Busy high reads as 0
    port.SetInputPin(11, false);
    EXPECT_EQ(port.Read(reg::Status) & 0x80, 0x80);
    port.SetInputPin(10, false);
    EXPECT_EQ(port.Read(reg::Status) & 0x40, 0x00);
}

TEST(SimulatedParport, DirectionBitHandsDataLinesToPeerOutsideStandardMode) {
    SimulatedParport port;
    port.DriveData(0x5A);
    port.Write(reg::Data, 0x11);
    port.Write(reg::Ecr, 0x20);  // bidirectional
    // Control bit 5 turns the data lines round. The port's own 0x11 stays latched meanwhile and
    // reads back once the bit is cleared.
    port.Write(reg::Control, 0x20);
    EXPECT_EQ(port.Read(reg::Data), 0x5A);
    port.Write(reg::Control, 0x00);
    EXPECT_EQ(port.Read(reg::Data), 0x11);
    // The standard mode has no input direction.
    port.Write(reg::Ecr, 0x00);
    port.Write(reg::Control, 0x20);
    EXPECT_EQ(port.Read(reg::Data), 0x11);
}

TEST(SimulatedParport, EcpModeTurnsBasePlusZeroIntoAddressFifo) {
    SimulatedParport port;
    port.Write(reg::Data, 0x11);
    port.Write(reg::Ecr, 0x60);
    port.Write(reg::Data, 0x22);
    EXPECT_EQ(port.DataLatch(), 0x11);
    EXPECT_EQ(port.FifoCount(), 1u);
}

TEST(SimulatedParport, ConfigurationRegistersOnlyInModeSeven) {
    SimulatedParport port;
    port.SetConfigA(0x94);
    port.SetConfigB(0x3A);
    port.Write(reg::Ecr, 0x20);
    // Outside mode 7 the preset values are hidden, not lost: the same reads give 0x94 and 0x3A
    // after the switch.
    EXPECT_EQ(port.Read(reg::EcpConfigA), 0xFF);
    EXPECT_EQ(port.Read(reg::EcpConfigB), 0xFF);
    port.Write(reg::Ecr, 0xE0);
    EXPECT_EQ(port.Read(reg::EcpConfigA), 0x94);
    EXPECT_EQ(port.Read(reg::EcpConfigB), 0x3A);
    port.Write(reg::EcpConfigB, 0x15);
    EXPECT_EQ(port.Read(reg::EcpConfigB), 0x15);
}

TEST(SimulatedParport, FifoReportsFullAndEmptyAndClearsOnStandardMode) {
    SimulatedParport port(0x378, 4);
    port.Write(reg::Ecr, 0xC0);  // FIFO test
    // ECR bit 0 means empty and bit 1 full, so 1 is empty, 2 is full and 0 is partly filled.
    EXPECT_EQ(port.Read(reg::Ecr) & 3, 1);
    for (int i = 0; i < 4; ++i) port.Write(reg::EcpFifo, std::uint8_t(i + 1));
    EXPECT_EQ(port.Read(reg::Ecr) & 3, 2);
    port.Write(reg::EcpFifo, 9);  // lost: the FIFO is full
    EXPECT_EQ(port.Read(reg::EcpFifo), 1);
    EXPECT_EQ(port.Read(reg::Ecr) & 3, 0);
    // Going from mode 6 to mode 1 drops the three bytes still queued. The ECR then reads 0x21:
    // mode bits 0x20 plus the empty bit.
    port.Write(reg::Ecr, 0x20);
    EXPECT_EQ(port.FifoCount(), 0u);
    EXPECT_EQ(port.Read(reg::Ecr), 0x21);
}

TEST(SimulatedParport, WideWritesLogOneCycleAndFillConsecutiveRegisters) {
    SimulatedParport port;
    port.logging = true;
    port.Write32(reg::EppAddress, 0x12345678);
    ASSERT_EQ(port.log.size(), 1u);
    EXPECT_EQ(port.log[0].width, 32u);
    EXPECT_EQ(port.log[0].value, 0x12345678u);
    // The low byte goes to the lowest register: 3 gets 0x78, 4 gets 0x56, 5 gets 0x34 and 6 gets
    // 0x12.
    EXPECT_EQ(port.EppRegister(3), 0x78);
    EXPECT_EQ(port.EppRegister(6), 0x12);
}

TEST(SimulatedParport, LogsNothingUnlessAsked) {
    // A transfer polls the port millions of times: a port nobody asked to log keeps nothing.
    SimulatedParport port;
    for (int i = 0; i < 1000; ++i) port.Read(reg::Status);
    port.Write(reg::Data, 1);
    EXPECT_TRUE(port.log.empty());
    port.logging = true;
    port.Read(reg::Status);
    EXPECT_EQ(port.log.size(), 1u);
}

TEST(SimulatedParport, WithoutEcpHighRegistersReadAsEmptyBus) {
    SimulatedParport port;
    port.SetHasEcp(false);
    port.Write(reg::Ecr, 0x20);
    EXPECT_EQ(port.Read(reg::Ecr), 0xFF);
    EXPECT_FALSE(port.Reaches(reg::Ecr));
    EXPECT_TRUE(port.Reaches(reg::Control));
}

TEST(Parport, FactoryCanBeReplacedAndRestored) {
    plat::SetParportFactory([](std::uint16_t base) {
        return std::make_unique<SimulatedParport>(base);
    });
    auto port = plat::OpenParallelPort(0x278);
    EXPECT_EQ(port->Base(), 0x278);
    EXPECT_EQ(port->Describe(), "simulated port");
    // An empty function takes the replacement out again, so later tests in this process do not
    // open simulated ports through it. The checks above use EXPECT, so a failed one still gets
    // here.
    plat::SetParportFactory({});
}

TEST(HostParport, FindsPpdevDeviceByBaseAddress) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("parport_proc_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "parport0");
    fs::create_directories(dir / "parport1");
    fs::create_directories(dir / "parport2");  // no base-addr entry
    // The entry is decimal and its first number is the base: 632 is 0x278 and 888 is 0x378.
    std::ofstream(dir / "parport0" / "base-addr") << "632\t1656\n";
    std::ofstream(dir / "parport1" / "base-addr") << "888\t1912\n";
    EXPECT_EQ(plat::HostParport::FindPpdevFor(0x378, dir.string()), "/dev/parport1");
    EXPECT_EQ(plat::HostParport::FindPpdevFor(0x278, dir.string()), "/dev/parport0");
    EXPECT_EQ(plat::HostParport::FindPpdevFor(0x3BC, dir.string()), "");
    EXPECT_EQ(plat::HostParport::FindPpdevFor(0x378, (dir / "missing").string()), "");
    fs::remove_all(dir);
}

}  // namespace
