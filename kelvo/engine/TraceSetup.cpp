/*
 * Carries a log's settings to the dialog's boxes and back, with one table deciding which switch
 * belongs to which box. Fill and Apply both walk that table by index, so m_checks[i] always
 * belongs to row i. Fill has to run before Apply, because Apply writes every row back, including
 * boxes nobody touched.
 */
#include "kelvo/engine/TraceSetup.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/target/TraceLog.h"


namespace {

// The index of a row is not its field number: 41 and 43 are skipped, so field 42 sits at index 40
// and field 51 at index 48. kBoxes has to match the number of rows, since a missing one would
// become an all-zero row, which Fill and Apply would take for another "Circular file".
const std::array<TraceSetupField, CTraceSetup::kBoxes> kBoxTable = {{
    {1, 1486, "Assembly instructions", "instructions", tsInstructions},
    {2, 1487, "Gpl instructions", "instructions", tsGplInstructions},
    {3, 1488, "CPU mem write", "CPU memory", tsCpuWrite},
    {4, 1489, "Grom write", "GROM", tsGromWrite},
    {5, 1491, "CRU write", "CRU", tsCruWrite},
    {6, 1490, "VDP mem write", "VDP memory", tsVdpWrite},
    {7, 1522, "Disassembly", "assembly instructions", tsDisassembly},
    {8, 1521, "Disassembly", "GPL instructions", tsGplDisassembly},
    {9, 1518, "Values", "CPU memory", tsCpuValues},
    {10, 1519, "PC", "CPU memory", tsCpuPc},
    {11, 1520, "GPL PC", "CPU memory", tsCpuGpl},
    {12, 1507, "Values", "GROM", tsGromValues},
    {13, 1510, "PC", "GROM", tsGromPc},
    {14, 1511, "GPL PC", "GROM", tsGromGpl},
    {15, 1512, "Values", "VDP memory", tsVdpValues},
    {16, 1513, "PC", "VDP memory", tsVdpPc},
    {17, 1514, "GPL PC", "VDP memory", tsVdpGpl},
    {18, 1102, "Values", "CRU", tsCruValues},
    {19, 1516, "PC", "CRU", tsCruPc},
    {20, 1517, "GPL PC", "CRU", tsCruGpl},
    {21, 1499, "CPU mem read", "CPU memory", tsCpuRead},
    {22, 1515, "CRU read", "CRU", tsCruRead},
    {23, 1502, "Grom read", "GROM", tsGromRead},
    {24, 1505, "VDP mem read", "VDP memory", tsVdpRead},
    {25, 1501, "Skip if instruction", "CPU memory", tsCpuSkipInstruction},
    {26, 1504, "Skip if GPL instruction", "GROM", tsGromSkipInstruction},
    {27, 1492, "Inactive BP", "breakpoints", tsBpInactive},
    {28, 1523, "Counting BP", "breakpoints", tsBpCounting},
    {29, 1524, "Conditional breakpoints", "breakpoints", tsBpConditional},
    {30, 1316, "Count", "breakpoints", tsBpCount},
    {31, 1104, "L-value", "breakpoints", tsBpLValue},
    {32, 1525, "Assembly patches", "patches", tsPatches},
    {33, 1526, "Gpl patches", "patches", tsGplPatches},
    {34, 1529, "Disassembly", "assembly patches", tsPatchNew},
    {35, 1531, "Old disassembly", "assembly patches", tsPatchOld},
    {36, 1532, "Disassembly", "GPL patches", tsGplPatchNew},
    {37, 1534, "Old disassembly", "GPL patches", tsGplPatchOld},
    {38, 1528, "Manual changes", "manual changes", tsManualChanges},
    {39, 1317, "Old values", "manual changes and memory edits", tsOldValues},
    {40, 1533, "Memory edit", "memory edits", tsMemoryEdit},
    {42, 1622, "Circular file", "file", 0},
    {44, 1535, "File names", "program loading", tsLoadFileNames},
    {45, 1527, "Program loading", "program loading", tsLoading},
    {46, 1493, "Device write conflict", "device conflicts", tsWriteConflict},
    {47, 1809, "Device read conflict", "device conflicts", tsReadConflict},
    {48, 1537, "PC", "device conflicts", tsConflictPc},
    {49, 1538, "GPL PC", "device conflicts", tsConflictGpl},
    {50, 1539, "GPL PC", "breakpoints", tsBpGpl},
    {51, 1530, "PC", "breakpoints", tsBpPc},
}};

}  // namespace

const std::array<TraceSetupField, CTraceSetup::kBoxes>& CTraceSetup::Boxes() { return kBoxTable; }

// Takes control numbers, not field numbers; the cases are fields 1, 3, 7, 9 to 11, 21 and 25 of
// the table.
bool CTraceSetup::GreyedByNote(int control) {
    switch (control) {
    case 1486: case 1522: case 1488: case 1499: case 1501: case 1518: case 1519: case 1520:
        return true;
    default:
        return false;
    }
}

// The size is divided down to whole kilobytes, so a remainder is not shown: 1048576 bytes give
// 1024, in hex "0400", and ">0400" for the patch log.
void CTraceSetup::Fill(const CTraceLog& log, bool patchLog) {
    for (std::size_t i = 0; i < kBoxTable.size(); ++i)
        m_checks[i] = kBoxTable[i].logSwitch ? log.Switch(kBoxTable[i].logSwitch) : (log.m_circular ? 1 : 0);
    // The size in KB keeps every digit past the fourth.
    m_sizeText = (patchLog ? ">" : "") + strings::Hex(static_cast<unsigned>(log.m_maxSize / 1024), 4);
    m_note = patchLog ? "(Except PC, CPU mem, opcodes)" : "";
}

void CTraceSetup::Apply(CTraceLog& log) const {
    for (std::size_t i = 0; i < kBoxTable.size(); ++i) {
        // A row with a switch number passes its value on as it is, while the row with 0 goes to
        // m_circular, reduced to 0 or 1.
        if (kBoxTable[i].logSwitch) log.SetSwitch(kBoxTable[i].logSwitch, m_checks[i]);
        else log.m_circular = m_checks[i] ? 1 : 0;
    }
    // ParseNumber works on a copy, so m_sizeText stays as typed.
    std::string text = m_sizeText;
    std::int32_t kb = ParseNumber(text);
    // The upper limit keeps the product within 32 bits: 0x3FFFFF * 1024 is 0xFFFFFC00, while
    // 0x400000 would wrap to 0. Outside the range only the size stays; the switches above are
    // already set.
    if (kb >= 1 && kb <= 0x3FFFFF) log.m_maxSize = static_cast<std::uint32_t>(kb) * 1024u;
}
