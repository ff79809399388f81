#pragma once
// What the Hit map window shows and does, without its widgets: the four tabs' settings,
// the colour ramp and scale rule, the 256 x 256 map drawn from the access counters, the
// rulers, the range pick and its statistics, scrolling, the wipes (by hand and automatic),
// the context menu's requests, the workspace record and the bitmap export.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CHitCounts;

namespace plat {
class CArchive;
}

class CHitmapModel {
public:
    enum Tab { tabCpu, tabGrom, tabVdp, tabCru, tabCount };
    enum Unit { unitHits, unitInstr, unitMsec };
    static constexpr int kSide = 256;
    static constexpr int kMapBytes = kSide * kSide * 4;
    static constexpr int kBitmapFileSize = 54 + kMapBytes;
    // The last start a map can have: the smallest map (>100 addresses) then ends at >FFFF.
    static constexpr int kLastStart = 0xFF00;
    static constexpr std::uint32_t kGrey = 0xC2;

    struct Settings {
        int zoom = 0;
        std::uint16_t start = 0;
        int read = 0, write = 0, instructions = 1;
        int min = 0, max = 0x100;
        int autoMax = 0, saturatedGreen = 1, zero = 0;
        bool operator==(const Settings&) const = default;
    };

    CHitmapModel();

    // The settings of the shown tab (the controls) and the other tabs' records.
    int m_tab = tabCpu;
    Settings m_now;
    std::array<Settings, tabCount> m_tabSettings;

    // Texts of the fields.
    std::string m_startText = "0000", m_minText = "0000", m_maxText = "0100";
    std::string m_rangeFrom = "0000", m_rangeTo;
    std::array<std::string, 3> m_totals, m_maxima;  // read, write, instructions
    std::array<std::string, 4> m_rulers;
    int m_autoWipe = 0, m_autoWipeUnit = unitHits;
    std::string m_autoWipeText = "0100";
    std::int64_t m_autoWipeThreshold = 256;
    std::int64_t m_lastWipeTime = 0;
    std::uint32_t m_lastWipeInstructions = 0;
    int m_menuAddress = 0;

    // The pictures, pixel bytes blue, green, red, 0, rows from the top.
    std::vector<std::uint8_t> m_mapBitmap;
    std::vector<std::uint8_t> m_scaleBitmap;  // 8 x 256
    std::array<std::uint8_t, 256> m_red{}, m_green{}, m_blue{};

    static int SpaceSize(int tab);
    // Addresses a map of this magnification covers, and the last address it shows.
    static int Span(int zoom) { return 0x10000 >> (2 * zoom); }
    int ShownEnd() const;  // one past the last address with a cell
    int CellsPerRow() const { return kSide >> m_now.zoom; }

    // The ramp of 256 colours and the scale bitmap of it.
    void BuildRamp();
    int ColourIndex(std::uint32_t v) const;
    // Reads the counters and draws the map; then the automatic wipe, whose clock and
    // instruction count the caller gives.  True when the counters were wiped.
    bool Draw(CHitCounts& counts, std::uint32_t instructions, std::int64_t nowMs);
    void UpdateRulers();
    void UpdateRangeStats(const CHitCounts& counts);

    // The fields' handlers; false when nothing changed (the old text is back).
    bool StartLostFocus(const std::string& restore);
    void MinChanged(int value);
    void MaxChanged(int value);
    // Field texts read through the number parser (-1 when unreadable).
    int ReadMin(const std::string& restore);
    int ReadMax(const std::string& restore);
    void AutoWipeLostFocus(const std::string& restore);
    // The scroll bar: the position it asks for (start / 16); false when refused.
    bool ScrollTo(int position);
    int ScrollPosition() const { return m_now.start / 16; }
    static int ScrollMax() { return kLastStart / 16; }
    void ZoomChanged(int zoom);
    void TabChange(int tab);

    // The address of a map pixel (relative to the map's corner); -1 on grey cells and
    // off the map.
    int AddressAt(int x, int y) const;
    // A click on the map: Address (or, with Shift, "to") and the statistics.  False when
    // the pixel shows no address.
    bool Pick(const CHitCounts& counts, int x, int y, bool shift);

    // The context menu: which items are enabled, and what each asks for.
    struct MenuState {
        bool onMap = false;
        bool disassemble = false, viewMemory = false, peek = false, breakpoint = false;
        bool wipeShown = true, wipeSelection = false;
    };
    MenuState OpenMenu(int x, int y);  // x, y relative to the map; off the map: negative
    // "Disassemble": language and address text.
    std::pair<int, std::string> DisassembleRequest() const;
    // "View memory": space (-1 none) and address.
    std::pair<int, int> MemoryRequest() const;
    std::string PeekExpression() const;
    struct BreakpointRequest {
        int type, address, read, write;
    };
    BreakpointRequest BreakpointRequestNow() const;
    void WipeAll(CHitCounts& counts);
    void WipeShown(CHitCounts& counts);
    void WipeSelection(CHitCounts& counts);

    // The view's workspace record after the frame's.
    void Serialize(plat::CArchive& ar);
    // The 262198-byte bitmap of the map as last drawn.
    std::vector<std::uint8_t> BitmapFile() const;

private:
    void LoadTab(int tab);
    void SyncTexts();
    int Number(std::string& text, const std::string& restore) const;
};
