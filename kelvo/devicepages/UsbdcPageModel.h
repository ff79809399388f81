#pragma once
// The USB DC page: the registers, flags and device state of the USB-SM card's device
// controller, and its sixteen endpoints four at a time.  On the simulation the page works
// on the chip's fields; on the real console it talks to the chip through the card's
// command (>5FFE) and data (>5FF4 read, >5FFC write) ports.
#include "kelvo/devicepages/CardPageModel.h"
#include "kelvo/devicepages/RegisterBitsModel.h"

#include <array>
#include <vector>

class CUsbDcChip;

class CUsbdcPageModel : public CCardPageModel {
public:
    enum : int {
        idDevice = 2300, idMode = 2301, idChipId = 2302, idFrame = 2303, idHwConfig = 2304, idScratch = 2305,
        idDmaConfig = 2306, idDmaCount = 2307, idIntEnable = 2308, idInterrupts = 2309, idLocked = 2310,
        idSetupAck = 2311, idState = 2312, idExplainDmaConfig = 2313, idExplainIntEnable = 2314,
        idExplainInterrupts = 2315, idExplainMode = 2316, idExplainHwConfig = 2317,
        // Per endpoint column c (0-3): id + c.
        idLabel = 2320, idPrevious = 2324, idNext = 2328, idIn = 2332, idPingPong = 2336, idIso = 2340,
        idStackSize = 2344, idIntEnabled = 2348, idInterrupt = 2352, idErrorCode = 2356, idExplainError = 2360,
        idStalled = 2364, idPingFull = 2368, idPongFull = 2372, idData1 = 2376, idSetupOvf = 2380,
        idSetupArrived = 2384, idUsePong = 2388, idOnStack = 2392, idView = 2396
    };
    enum Register { regDmaConfig, regIntEnable, regInterrupts, regMode, regHwConfig };
    enum Status { stStalled, stPingFull, stPongFull, stData1, stSetupOvf, stSetupArrived, stUsePong };
    static const std::vector<std::string>& States();
    static const int kBufferSizes[16];
    // The buffer size index for a typed size: the first of 0..limit - 1 that holds it,
    // limit when none does.
    static int SizeIndex(int size, int limit);
    static std::string Label(int endpoint);
    static std::vector<std::string> Captions(Register reg);
    static std::vector<std::string> ErrorCaptions(int errorByte);

    explicit CUsbdcPageModel(CDebuggerApp& app);

    void OnSetActive() override;
    // The chip's registers on the real console; -1 when a step fails.
    int ReadChipRegister(int command, int size);
    int WriteChipRegister(int command, int value);
    int SendCommand(int command);

    void OnDevice();
    void OnMode();
    // "Chip ID:" and the other 16-bit fields, by their id.
    void OnWord(int id);
    void OnLongWord(int id);
    void OnFlags();
    void OnState();
    void Explain(Register reg, const std::function<bool(CRegisterBits&)>& run);

    // The endpoint table.
    void ShowTable();
    void OnPrevious();
    void OnNext();
    void OnIn(int column);
    void OnPingPong(int column);
    void OnIso(int column);
    void OnStackSize(int column);
    void OnIntBox(int column, bool interrupt);
    void OnErrorCode(int column);
    void ExplainError(int column, const std::function<bool(CRegisterBits&)>& run);
    void OnStalled(int column);
    void OnFull(int column, bool pong);
    void OnStatusBit(int column, Status bit);
    // Writes the endpoint's configuration from a size text (an empty one disables it).
    void WriteConfiguration(int endpoint, std::string& sizeText);
    // Remote: rewrites all sixteen configurations, endpoint k's bits under mask changed.
    int SetEndpointBits(int endpoint, int bits, int mask);

    CUsbDcChip& Chip() const { return *m_chip; }
    int First() const { return m_first; }

    std::string m_device, m_mode, m_chipId, m_frame, m_hwConfig, m_scratch, m_dmaConfig, m_dmaCount, m_intEnable,
        m_interrupts;
    bool m_locked = false, m_setupAck = false;
    int m_state = 0;
    // The interrupt register as the page last read it on the real console (-1: never).
    std::int64_t m_interruptCopy = -1;

    struct Column {
        std::string label, stackSize, errorCode, onStack;
        bool in = false, pingPong = false, iso = false, intEnabled = false, interrupt = false;
        bool status[7] = {};
    };
    std::array<Column, 4> m_columns;

private:
    int Configuration(int endpoint);
    void SetConfiguration(int endpoint, int value);
    void DeviceBit(bool on);
    std::string* WordField(int id);
    CUsbDcChip* m_chip;
    int m_first = 0;
    int m_remote = 0;
};
