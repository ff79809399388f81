#pragma once
// The USB device controller of the USB-SM card: a full-speed USB device with 16 endpoint
// buffers in a 2462-byte buffer memory, a command/data register pair for the TI-99/4A, an
// interrupt output and suspend, wake-up and lock logic.  No USB host is simulated: the Bus
// window's stimulus script plays the host through the Host operations, one packet at a
// time, and reads back what the chip sent.
//
// Byte order towards the TI: a byte register travels in the TI word's high byte; a 16-bit
// register's low byte in the TI word's high byte and its high byte in the low byte.
#include <cstdint>

#include "kelvo/target/Card.h"

class CUsbsmCard;

class CUsbDcChip : public CCard {
public:
    static constexpr int kBufferBytes = 2462;
    static constexpr int kNonIsoLimit = 512;
    enum Pid { pidOut = 0x1, pidAck = 0x2, pidData0 = 0x3, pidSof = 0x5, pidIn = 0x9, pidNak = 0xA,
               pidData1 = 0xB, pidSetup = 0xD, pidStall = 0xE };

    CUsbDcChip();
    ~CUsbDcChip() override;

    // Kind 0 does nothing, -1 is a USB bus reset, any other kind a hard reset.
    void Reset(int kind) override;
    int Tick(int cycles, std::int64_t elapsedNs) override;
    int GetInterruptLines() override;
    int ReadPort(int address, std::uint16_t& value, int* accessTime);
    int WritePort(int address, std::uint16_t value, int* accessTime);
    // Places the endpoint areas from the pending configurations; 0 when they overflow.
    int LayoutBuffers();

    // --- the host side -----------------------------------------------------------
    // 1 when the chip accepts the token (endpoint 0-14; 15 has no buffer and is refused).
    int HostToken(int pid, int address, int endpoint);
    // After IN the chip fills pid, length and data (room for 1024 bytes); after OUT or
    // SETUP the caller gives them.
    int HostData(int& pid, int& length, std::uint8_t* data);
    int HostHandshake(int& pid);
    // A negative frame number stands for the frame after the last one.
    int HostSof(int pid, int frame);
    int HostLastPacket(int& address, int& endpoint, int& tokenPid, int& dataPid, int& handshakePid, int& length,
                       std::uint8_t* data);
    // A code below 256 is an error of the endpoint index; 256 suspends the bus at once.
    int HostBusEvent(int address, int index, int code);
    // Enters the suspending state: locked until the TI unlocks the chip (>B0, >79xx).
    void Suspend(std::int64_t ns);
    // 1 when the chip can answer now.  Bus activity resumes a suspended chip, which then
    // answers after a 10 ms wake-up delay.
    int WakeUp(int busActivity);
    // -1 for an endpoint not enabled, 0 for an isochronous one, else the length word at
    // the start of the half the host uses.
    int PeekEndpointWord(int index);
    void SetError(int index, int code);

    // Whole buffer memory with page bit >0100, else the area of endpoint index page AND 15.
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;

    struct Endpoint {
        std::uint8_t pendingConfig = 0, config = 0, status = 0, error = 0;
        std::uint32_t areaStart = 0, areaEnd = 0, position = 0;
    };

    std::uint32_t m_interruptEnable = 0;
    std::uint32_t m_interrupt = 0;
    std::uint16_t m_hwConfig = 0x2340;
    std::uint8_t m_mode = 0;
    std::uint8_t m_address = 0;
    std::uint16_t m_frame = 0;
    std::uint16_t m_chipId = 0x6123;
    std::uint16_t m_scratch = 0;
    std::uint16_t m_dmaCounter = 0;
    std::uint16_t m_dmaConfig = 0;
    Endpoint m_endpoints[16];
    std::uint8_t m_buffer[kBufferBytes] = {};
    int m_lastCommand = 0;
    int m_wordToggle = 0;
    int m_locked = 0;
    int m_setupAcknowledged = 1;
    int m_hostPresent = 0;
    int m_index = 0;
    int m_tokenPid = 0, m_dataPid = 0, m_handshakePid = 0;
    std::uint32_t m_lastPacket = 0;
    int m_interruptLevel = 0;
    int m_poweredOff = 0;
    std::int64_t m_frameTimer = 0, m_suspendTimer = 0, m_suspendingNs = 0, m_wakeUpNs = 0;

    // The USB-SM card that keeps this chip's time for the simulator's direct path: every
    // operation first gives it the time counted so far (see CUsbsmCard::Settle).
    CUsbsmCard* m_owner = nullptr;

private:
    struct Half {
        std::uint32_t start, size;
        std::uint8_t fullBit;
    };
    // The half of the endpoint's area that the host uses.
    Half HostHalf(const Endpoint& ep) const;
    static bool Iso(const Endpoint& ep) { return (ep.config & 0x10) != 0; }
    void RaiseEndpoint(int index) { m_interrupt |= m_interruptEnable & (0x100u << index); }
    void Command(int command);
    void Data(std::uint16_t value);
    std::uint16_t ReadData();
    void CommonReset();
    // The length word at an offset, kept to what fits in [offset + 2, end) and 1024 bytes.
    int PacketLength(std::uint32_t offset, std::uint32_t end) const;
    int Transfer(ByteString* out, const ByteString* data, int address, int count, int page);
};
