#pragma once
// The debugger's 31 settings.  The bus, the translators, the run loops and the file
// commands read them directly; the workspace stores them in a fixed order of 120 bytes.
#include <cstdint>

namespace plat {
class CArchive;
}

class COptions {
public:
    COptions() = default;
    COptions(const COptions&) = default;
    COptions& operator=(const COptions&) = default;
    bool operator==(const COptions&) const = default;

    // Stores or loads the settings in the workspace order.  A load that runs past the
    // end of the archive leaves every setting as it was.
    void Serialize(plat::CArchive& ar);

    // BOOL settings hold 0 or 1 in 32 bits; list settings hold their 0-based position.
    std::int32_t m_writeConflicts = 0;  // "Report device conflicts on memory/CRU write"
    std::int32_t m_readConflicts = 1;   // "Report device conflicts on memory/CRU read"
    std::int32_t m_locked = 0;          // "Locked": file dialogs keep the working folder
    std::int32_t m_extendedGpl = 1;     // "Use extended GPL"
    std::int32_t m_saveMemory = 1;      // "Save memory on exit:"
    std::int32_t m_saveWorkspace = 1;   // "Save workspace on exit:" Never, Always, Ask me
    std::int32_t m_loadTrace = 1;       // "Load trace setup"
    std::int32_t m_loadDevices = 1;     // "Load device setup"
    std::int32_t m_loadWindows = 1;     // "Load window positions"
    std::int32_t m_loadOptions = 1;     // "Load options"
    std::int32_t m_loadRecent = 1;      // "Load recently used files"
    std::int32_t m_statistics = 1;      // "Display statistics when done"
    std::uint16_t m_hookLocation = 0xA000;   // "Hook routine location:"
    std::uint16_t m_hookWorkspace = 0xA180;  // "Hook routine workspace:"
    std::int32_t m_breakpointXop = 1;   // "XOP used for breakpoints:" 0 to 15
    std::int32_t m_timeout = 0;         // "Timeout value:"
    // "Handshake out:" Ack, Select, Busy*, PaperOut, Error.  Busy*, the line the link
    // starts with: the page shows what the link uses, and OK without a change keeps it.
    std::int32_t m_handshakeOut = 2;
    std::int32_t m_handshakeIn = 0;     // "Handshake in:" Strobe*, Init, SelectIn*, AutoLF*
    std::int32_t m_pcPort = 0;          // "PC port used:" LPT1: to LPT4:
    std::int32_t m_contact = 2;         // "Contact:", the link's contact mode
    std::int32_t m_slowDown = 1;        // "Run: slow down to TI-99/4A speed"
    std::int32_t m_jogRemote = 60;      // "Jog (remote):"
    std::int32_t m_jogSimulation = 6000;  // "Jog (simulation):"
    std::int32_t m_walkDelay = 333;     // milliseconds per Walk step
    std::int32_t m_gAtNotation = 1;     // "Always use G@ notation"
    std::int32_t m_prefixG = 0;         // "Prefix addresses with G"
    std::int32_t m_prefixA = 0;         // "Prefix addresses with A"
    std::int32_t m_relativeJumps = 0;   // "Use $-relative jumps"
    std::int32_t m_rRegisters = 1;      // "Use R for registers"
    std::int32_t m_useRt = 0;           // "Use RT"
    std::int32_t m_useNop = 1;          // "Use NOP"
};
