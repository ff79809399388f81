#pragma once
// Key types shared by the target systems, the engine and the windows.  They are plain
// 32-bit values on disk (comment files, watch rows, breakpoint maps), so each type keeps
// its raw word and only adds named views of its bit fields.
#include <cstdint>

// Which device answers: 0 whatever answers the address, 1 to 12 the cards by number,
// 13 to >0FFF the card at a CRU base from >1000 to >1F00, >1000 and up a CRU base itself.
using DeviceId = std::int32_t;

namespace device {
constexpr DeviceId Current = 0, Ramdisk = 1, Ide = 2, UsbSm = 3, Sams = 4, Rs232 = 5,
                   Mem32k = 6, Pcode = 7, Console = 8, Cartridge = 9, GramKarte = 10,
                   PGram = 11, Hsgpl = 12, FirstCruSlot = 13, LastCruSlot = 28;

// The CRU base a device number stands for when it names a slot, else -1.
constexpr std::int32_t CruBaseOf(DeviceId id) {
    if (id >= 0x1000) return id;
    if (id >= FirstCruSlot) return 0x1000 + ((id + 3) & 15) * 0x100;
    return -1;
}
// In GROM space the block operations number devices 1 to 6 from the p-code card.
constexpr DeviceId FromGromDevice(int n) { return n + Pcode - 1; }
constexpr int ToGromDevice(DeviceId id) { return id - (Pcode - 1); }
}  // namespace device

enum class MemorySpace : std::int32_t { Cpu = 0, Vdp = 1, Grom = 2 };

// The scratch-pad word where the GPL interpreter keeps the GROM base it reads through:
// what the windows show as the current GROM base.
constexpr int kGplBase = 0x83FA;

// A 32-bit address that carries its space.  CPU memory: bit 31 clear, page in bits 20 to
// 30 (>7FF any), device in bits 16 to 19 (0 any).  GROM: bit 31 set, bit 30 clear, port
// index in bits 20 to 27, device in bits 16 to 19, bit 28 any device, bit 29 any port.
// VDP memory, CRU input bits and CRU output bits: top nibble >C, >D and >E.
struct TypedAddress {
    std::uint32_t raw = 0;

    enum class Kind { Cpu, Grom, Vdp, CruIn, CruOut };
    static constexpr std::uint32_t kAnyPage = 0x7FF;
    static constexpr std::uint32_t kGromBit = 0x80000000u, kGromAnyDevice = 1u << 28,
                                   kGromAnyPort = 1u << 29;

    constexpr TypedAddress() = default;
    constexpr explicit TypedAddress(std::uint32_t r) : raw(r) {}

    static constexpr TypedAddress Cpu(std::uint16_t addr, int device = 0, int page = -1) {
        std::uint32_t p = page < 0 ? kAnyPage : (static_cast<std::uint32_t>(page) & kAnyPage);
        return TypedAddress((p << 20) | ((static_cast<std::uint32_t>(device) & 15) << 16) | addr);
    }
    // portBase: >9800 to >9BFC; negative for any port.  device: 0 any device.
    static constexpr TypedAddress Grom(std::uint16_t addr, int device = 0, int portBase = -1) {
        std::uint32_t r = kGromBit | addr | ((static_cast<std::uint32_t>(device) & 15) << 16);
        if (device == 0) r |= kGromAnyDevice;
        if (portBase < 0) r |= kGromAnyPort;
        else r |= ((static_cast<std::uint32_t>(portBase) & 0x3FC) / 4) << 20;
        return TypedAddress(r);
    }
    static constexpr TypedAddress Vdp(std::uint16_t addr) { return TypedAddress(0xC0000000u | addr); }
    static constexpr TypedAddress CruIn(std::uint16_t bit) { return TypedAddress(0xD0000000u | bit); }
    static constexpr TypedAddress CruOut(std::uint16_t bit) { return TypedAddress(0xE0000000u | bit); }

    constexpr Kind kind() const {
        if (!(raw & kGromBit)) return Kind::Cpu;
        switch (raw >> 28) {
        case 0xC: return Kind::Vdp;
        case 0xD: return Kind::CruIn;
        case 0xE: return Kind::CruOut;
        default: return Kind::Grom;
        }
    }
    constexpr std::uint16_t address() const { return static_cast<std::uint16_t>(raw); }
    constexpr int device() const { return static_cast<int>((raw >> 16) & 15); }
    constexpr int page() const { return static_cast<int>((raw >> 20) & kAnyPage); }  // CPU
    constexpr int portIndex() const { return static_cast<int>((raw >> 20) & 0xFF); }  // GROM
    constexpr bool anyDevice() const { return kind() == Kind::Grom ? (raw & kGromAnyDevice) != 0 : device() == 0; }
    constexpr bool anyPort() const { return (raw & kGromAnyPort) != 0; }
    constexpr bool anyPage() const { return page() == static_cast<int>(kAnyPage); }

    friend constexpr bool operator==(TypedAddress a, TypedAddress b) { return a.raw == b.raw; }
    friend constexpr bool operator<(TypedAddress a, TypedAddress b) { return a.raw < b.raw; }
};

// The key of a breakpoint map; its layout depends on the map's type.
struct BreakpointKey {
    std::uint32_t raw = 0;

    static constexpr std::uint32_t kAnyAddress = 0xFFFF;
    static constexpr std::uint32_t kAnyPage = 0xFFF;  // CPU kinds, 12 bits
    static constexpr std::uint32_t kGromAnyDevice = 1u << 28, kGromAnyPort = 1u << 29,
                                   kGromAnyAddress = 1u << 30;
    static constexpr std::uint32_t kOpAnyMode = 1u << 16, kOpAnyRegister = 1u << 17;
    static constexpr std::uint32_t kGplOpWide = 1u << 16, kGplOpFmt = 1u << 28;

    constexpr BreakpointKey() = default;
    constexpr explicit BreakpointKey(std::uint32_t r) : raw(r) {}

    // Remote PC: the even address.
    static constexpr BreakpointKey RemotePc(std::uint16_t addr) { return BreakpointKey(addr & 0xFFFEu); }
    // PC and CPU memory: even address (>FFFF any), device (0 any), page (-1 any).
    static constexpr BreakpointKey Cpu(std::uint32_t addr, int device = 0, int page = -1) {
        std::uint32_t a = addr == kAnyAddress ? kAnyAddress : (addr & 0xFFFEu);
        std::uint32_t p = page < 0 ? kAnyPage : (static_cast<std::uint32_t>(page) & kAnyPage);
        return BreakpointKey((p << 20) | ((static_cast<std::uint32_t>(device) & 15) << 16) | a);
    }
    // GPL PC and GROM: address (>FFFF any), device (0 any), port base (-1 any).
    static constexpr BreakpointKey Grom(std::uint32_t addr, int device = 0, int portBase = -1) {
        std::uint32_t r = ((static_cast<std::uint32_t>(device) & 15) << 16);
        if (addr == kAnyAddress) r |= kGromAnyAddress | kAnyAddress; else r |= addr & 0xFFFF;
        if (device == 0) r |= kGromAnyDevice;
        if (portBase < 0) r |= kGromAnyPort | (0xFFu << 20);
        else r |= ((static_cast<std::uint32_t>(portBase) & 0x3FC) / 4) << 20;
        return BreakpointKey(r);
    }
    static constexpr BreakpointKey Vdp(std::uint32_t addr) {
        return BreakpointKey(addr == kAnyAddress ? kAnyAddress : (addr & 0x3FFF));
    }
    static constexpr BreakpointKey Cru(std::uint32_t addr) { return BreakpointKey(addr & 0xFFFF); }

    constexpr std::uint16_t address() const { return static_cast<std::uint16_t>(raw); }
    constexpr int device() const { return static_cast<int>((raw >> 16) & 15); }
    constexpr int page() const { return static_cast<int>(raw >> 20); }             // CPU kinds
    constexpr int portIndex() const { return static_cast<int>((raw >> 20) & 0xFF); }  // GROM kinds

    friend constexpr bool operator==(BreakpointKey a, BreakpointKey b) { return a.raw == b.raw; }
    friend constexpr bool operator<(BreakpointKey a, BreakpointKey b) { return a.raw < b.raw; }
};
