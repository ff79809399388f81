#pragma once
// The RS232 card of the peripheral box: a 4 KB DSR ROM, the parallel PIO port with its
// handshake and spare lines, and two TMS9902 serial chips.  Besides the simulated
// processor, the byte link (the console end of the remote link) and the Bus window drive
// its outside lines.
#include <cstdint>

#include "kelvo/target/Card.h"

class CRS232Card : public CCard {
public:
    // CRU blocks of the card: card bits, then the two TMS9902.
    enum Block { blockCard = 0, blockPort1 = 1, blockPort2 = 2 };

    // TMS9902 output bits.
    enum OutBit {
        oLXDR = 11, oLRDR = 12, oLDIR = 13, oLDCTRL = 14, oTSTMD = 15, oRTSON = 16, oBRKON = 17,
        oRIENB = 18, oXBIENB = 19, oTIMENB = 20, oDSCENB = 21, oRESET = 31
    };
    // TMS9902 input bits.
    enum InBit {
        iRCVERR = 9, iRPER = 10, iROVER = 11, iRFER = 12, iRBINT = 16, iXBINT = 17, iTIMINT = 19,
        iDSCINT = 20, iRBRL = 21, iXBRE = 22, iXSRE = 23, iTIMERR = 24, iTIMELP = 25, iRTS = 26,
        iDSR = 27, iCTS = 28, iDSCH = 29, iFLAG = 30, iINT = 31
    };
    // Card block bits.
    enum CardBit { cOn = 0, cDirection = 1, cHandshake = 2, cSpare = 3 };

    CRS232Card();

    // Runs once per instruction: inline, for the bus's direct call, and next to nothing
    // while neither chip's interval timer runs.
    int Tick(int cycles, std::int64_t) override {
        if ((m_interval[0] | m_interval[1]) != 0) CountTimers(cycles);
        return 0;
    }
    void Reset(int kind) override;
    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    int CruWrite(int cruAddress, int value, int bitCount, int side) override;
    int CruRead(int cruAddress, int& value, int bitCount, int side) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;

    // Outside lines of the PIO port.  Returns 1 with the data byte when the card drives
    // the data lines (direction output), else 0 with data -1.
    int GetPioLines(int& data, int& handshakeOut, int& spareOut, int* handshakeIn = nullptr,
                    int* spareIn = nullptr);
    // Line arguments: -2 toggles, 0 clears, 1 sets, anything else keeps.  data < 0 is no
    // data (1); else 1 when the card takes it (direction input), 0 when refused.
    int SetPioLines(int data, int handshakeIn, int spareIn);
    // The serial side of port 1 or 2, as the Bus window sees it.
    int TakeTransmitted(int port, int* byte, int* rts, int* controlLine, int* dsr);
    int FeedReceiver(int port, int byte, int line);
    int SetErrorBits(int port, std::uint32_t bits);

    bool PioInput() const { return (m_cruOut[blockCard] >> cDirection) & 1; }

    // Per chip (index 0 port 1, 1 port 2).
    int m_timer[2] = {0, 0};
    std::uint8_t m_control[2] = {0, 0};
    CDeviceField<std::uint8_t> m_interval[2] = {0, 0};
    std::uint16_t m_receiveRate[2] = {0, 0};
    std::uint16_t m_transmitRate[2] = {0, 0};
    std::uint8_t m_receiveBuffer[2] = {0, 0};
    std::uint8_t m_transmitBuffer[2] = {0, 0};
    // The card.
    std::uint8_t m_pioData = 0;
    std::uint32_t m_cruIn[3] = {0, 0, 0};
    std::uint32_t m_cruOut[3] = {0, 0, 0};

private:
    void ResetCard();
    void WriteChip(int chip, std::uint32_t written);
    void Summary(int chip);
    void RestartTimer(int chip);
    void CountTimers(int cycles);
    int CharMask(int chip) const;
    void Receive(int chip, std::uint8_t byte, int* overrun);
    // Keeps the CCard words equal to the card block for code that reads any card.
    void SyncBase();
};
