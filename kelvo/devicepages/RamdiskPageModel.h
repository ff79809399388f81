#pragma once
// The Ramdisk page: the Horizon RAMdisk card's shown page and the data its operating
// system (ROS) keeps in the card's DSR RAM: the table of ten drives, their numbers, the
// ROS page and version, auto-start and the RAMBO area; each drive exports to and imports
// from a ".dsk" sector dump.  The page holds no card logic: it reads and writes the card's
// memory through the debugger's block access of the selected systems.
//
// A page word holds page p as p x 2 + 1.  Drive table entry n (four bytes at >4200 + 4n):
// the page word of the drive's first page, then its size in 256-byte sectors.
#include "kelvo/devicepages/CardPageModel.h"

#include <cstdint>
#include <vector>

class CRamdiskCard;

class CRamdiskPageModel : public CCardPageModel {
public:
    static constexpr int kDrives = 10;
    static constexpr int kPageBytes = 2048;
    enum : int {
        idPage = 2000, idSetPage = 2001, idTotal = 2002, idRamboStart = 2003, idRamboSpan = 2004,
        idLastPage = 2005, idRos = 2006, idVersion = 2007, idAutoStart = 2008,
        // Per drive row n (0-9): id + n.
        idDskLabel = 2010, idNumber = 2020, idFirst = 2030, idSize = 2040, idMark = 2050, idDiskName = 2060,
        idDiskSize = 2070, idExport = 2080, idImport = 2090
    };
    // The file dialogs' filter.
    static constexpr const char* kDskFilter = "Sector-dump disk files (*.dsk)|*.dsk|All Files (*.*)|*.*||";

    // The save or open dialog of export and import: given the folder to start in, the
    // path chosen, or "" when the user cancelled.
    using DiskChooser = std::function<std::string(bool save, const std::filesystem::path& folder)>;

    explicit CRamdiskPageModel(CDebuggerApp& app);

    void OnSetActive() override;

    // The card's memory in CPU space of device 1 on the selected system: reads from the
    // simulation when it is selected, else from the real console; writes go to the real
    // console first, then to the simulation.  Bytes moved, -1 with no system.
    int ReadCardMemory(std::vector<std::uint8_t>& out, int address, int count, int page);
    int WriteCardMemory(const std::vector<std::uint8_t>& data, int address, int page);

    void OnSetPage();
    void OnNumber(int row);
    void OnFirstPage(int row);
    void OnResize(int row);
    void OnAutoStart();
    void OnRambo();
    void OnRos();
    // 1 when a file was written (export) or the card was (import), else 0.
    int Export(int row, const DiskChooser& choose);
    int Import(int row, const DiskChooser& choose);

    CRamdiskCard& Card() const;
    // The drive table as last read: the first page and the size of entry row.
    bool HaveTable() const { return m_table.size() >= 40; }
    int Start(int row) const;
    int Sectors(int row) const;
    int Pages(int row) const { return (Sectors(row) + 7) / 8; }
    // The simulated card's number of 2 KB pages.
    int TotalPages() const;

    std::string m_page, m_total;
    std::string m_dskLabel[kDrives], m_number[kDrives], m_first[kDrives], m_size[kDrives], m_mark[kDrives],
        m_diskName[kDrives], m_diskSize[kDrives];
    std::string m_ramboStart, m_ramboSpan, m_lastPage, m_ros, m_version;
    bool m_autoStart = false;
    std::vector<std::uint8_t> m_table;

private:
    void Refresh();
    void WriteEntryWord(int row, int offset, int value);
    void PutTableWord(int row, int offset, int value);
    std::string SizeText(int sectors) const;
};
