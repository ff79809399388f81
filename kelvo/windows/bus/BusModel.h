#pragma once
// The Bus window's logic without Qt: the rows of the shown tab and the stores of the
// others, the cell editing rules, the row commands, the frames exchanged with the
// simulated USB device controller, PIO port and serial ports, and the stimulus script
// that runs the rows.  The devices come through IBusDevices, which tests fake.
#include "kelvo/windows/bus/BusFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CUsbDcChip;
class CRS232Card;
class CSimulator;

namespace plat {
class CArchive;
}

// What the Bus window talks to: the simulation's present time and its two devices (null
// when the machine has none).
class IBusDevices {
public:
    virtual ~IBusDevices() = default;
    virtual std::uint64_t NowNs() const = 0;
    virtual CUsbDcChip* UsbDc() = 0;
    virtual CRS232Card* Rs232() = 0;
};

// The devices of the simulated machine.
class CSimBusDevices : public IBusDevices {
public:
    explicit CSimBusDevices(CSimulator& sim) : m_sim(sim) {}
    std::uint64_t NowNs() const override;
    CUsbDcChip* UsbDc() override;
    CRS232Card* Rs232() override;

private:
    CSimulator& m_sim;
};

class CBusModel {
public:
    static constexpr int kListWidth = 630, kListHeight = 209;
    static constexpr int kMinLines = 1, kMaxLines = 53;
    static int ListHeight(int lines) { return 17 * lines + 28; }

    // Columns of the tabs.
    enum { cMarker = 0, cWhen = 1, cDir = 2, cPid1 = 3, cDev = 4, cEp = 5, cPid2 = 6, cPayload = 7, cSize = 8,
           cPid3 = 9 };
    enum { cPio = 3, cHout = 4, cHin = 5, cSout = 6, cSin = 7 };
    enum { cData = 3, cCts = 4, cDcd = 5, cDtr = 6 };

    explicit CBusModel(IBusDevices& devices);

    // The window's own part of its workspace record: line count, current tab and the
    // column widths of every tab.  A record read whole is taken, clamped to what the
    // window can show; one cut short leaves this as it was.
    struct Record {
        int lines = 10;
        int tab = 0;
        std::array<std::array<int, BusFile::kColumns>, BusFile::kTabs> widths{};
        void Serialize(plat::CArchive& ar);
    };

    // --- rows and tabs -----------------------------------------------------------
    // The initial update's part: stored widths, line count, tabs, rows and time; the list
    // shows the USB DC headings with a 220-pixel Payload column.
    void Initialize();
    // The columns of every tab and of the list made at least m_leastWidths wide, those that
    // a tab hides (width 0) left hidden: the 15 pixels of the marker's default hold ">>",
    // and the 40 of "Dir" hold "Error", only in a small font.
    void WidenToLeastWidths();
    // The rows that a ".bus" file gave, trimmed into the store of their tab, then shown.
    void TakeFileRows(int tab, const std::vector<std::string>& cells);
    // What showing a tab asks of the list besides its rows and widths.
    enum class ListSize { keep, standard };
    ListSize ShowTab(int tab, bool keep);
    void InsertRow(int row);
    int ColumnCount() const { return BusFile::kTabInfo[m_tab].columns; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    bool HasRow(int row) const { return row >= 0 && row < RowCount(); }
    std::string& Cell(int row, int column) { return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }

    // --- row commands ------------------------------------------------------------
    // "Delete": the selected rows (one flag per list row).
    void DeleteSelected(const std::vector<bool>& selected);
    void InsertAt(int focused);
    void DeleteAt(int focused);
    void JumpHere(int focused);
    // "View memory": the page of the focused row's endpoint buffer (>5000 + index).
    int MemoryPage(int focused);
    bool ViewMemoryEnabled() const { return m_tab == BusFile::tUsbDc || m_tab == BusFile::tUsbHc; }

    // --- in-place editing ----------------------------------------------------------
    // The column under x (list coordinates, scroll included), edges counted from 1.
    int ColumnAt(int x) const;
    enum class Control { none, edit, combo };
    struct CellEditor {
        Control control = Control::none;
        std::vector<std::string> choices;
        // What the box must show whole: its choices, and for a box without any the texts
        // that the row's other choices write into its cell.
        std::vector<std::string> shows;
    };
    CellEditor EditorFor(int column) const;
    // The edit field's text taken into the cell; the combo's likewise.
    void TakeEdit(int row, int column, const std::string& text);
    void TakeCombo(int row, int column, const std::string& text);

    // --- frames --------------------------------------------------------------------
    void SendUsbFrame();
    void SendPioFrame();
    void SendSerialFrame(int port);
    static int ParseHexBytes(const std::string& text, std::uint8_t* buffer, int maximum);
    static std::string PidName(int value);
    static int PidValue(const std::string& text);
    bool MatchLine(int row, int column, int state);
    // A number cell read on a copy (-1 when empty or unreadable).
    static int Number(const std::string& text, int width);

    // --- the script ----------------------------------------------------------------
    void RunScript(bool step);
    // The longest text a result cell collects (RETURN's refresh).
    static constexpr std::size_t kMaxResultCell = 4096;

    IBusDevices& m_devices;
    int m_callDepth = 0;
    std::array<int, 16> m_returnRows{};
    std::uint64_t m_lastFrameNs = 0;
    std::array<int, BusFile::kTabs> m_savedRows{};
    std::array<std::vector<std::string>, BusFile::kTabs> m_stores;
    std::array<std::array<int, BusFile::kColumns>, BusFile::kTabs> m_widths{};
    int m_tab = 0;
    int m_currentRow = 0;
    int m_lines = 10;
    // The list as it stands: its rows, column widths and headings.
    std::vector<BusFile::Row> m_rows;
    std::array<int, BusFile::kColumns> m_listWidths{};
    std::array<std::string, BusFile::kColumns> m_headings;
    // The width that each column's widest text needs in the list's font (0: none asked).
    std::array<int, BusFile::kColumns> m_leastWidths{};
    // Runs at the end of every script call: the "Devices" sheet reads its device again.
    std::function<void()> m_onCallEnd;

private:
    void MarkCurrent();
    void SetLastFrameTime() { m_lastFrameNs = m_devices.NowNs(); }
    void AfterDelete();
    std::string ReadIntoCell(const std::string& cell, const std::string& value) const;
    std::string TakeValueText(std::string& cell) const;
    bool Condition(int row);
    void RefreshResults(int returnRow);
    // An ELSEIF row that a false IF or ELSEIF search reached, whose condition is tested
    // next; -1 when none.
    int m_testedElseIf = -1;
};
