#pragma once
// What every page of the "Devices" sheet shows and sets of its device: the CRU bases in
// the simulation and on the real console, "Switched on", the memory-image rows, the card's
// short name, sixteen output and sixteen input CRU bits and four DIP switches.  The page
// holds no device logic: it reads and writes the members of the simulated device and
// reaches the real console through its remote system; the selected systems decide which
// of the two a change goes to.
//
// The model holds the page's members as the Qt page's controls show them.  The page reads
// its controls into the members before a handler and writes them back after it; what the
// handler shows, hides, enables or relabels it notes here by control id.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

class CCard;
class CChip;
class CDebuggerApp;
class CRemoteSystem;
class CSimulator;

class CCardPageModel {
public:
    // Image rows a page can carry (the widest card, the cartridge port, has six).
    static constexpr int kImages = 8;
    // Control ids of the common layout.
    enum : int {
        idSwitchedOn = 1471, idCruText = 1472, idCruLabel = 1479, idId = 1509,
        idFile0 = 1473, idFile1 = 1474, idSize0 = 1475, idSize1 = 1476, idChange0 = 1477,
        idChange1 = 1478, idType0 = 1565, idType1 = 1566, idForce = 1851, idRowLabel = 1883
    };
    static const int kOutBoxIds[16];
    static const int kInBoxIds[16];
    static const int kDipIds[4];
    // File, size, type and "Change" of every image row by image number (-1: no control).
    struct ImageRowIds {
        int file, size, type, change;
    };
    static const ImageRowIds kImageRows[kImages];

    // The file chooser of "Change": given the folder to start in, the path chosen, or ""
    // when the user cancelled.
    using FileChooser = std::function<std::string(const std::filesystem::path& folder)>;

    CCardPageModel(CDebuggerApp& app, CCard* card);
    virtual ~CCardPageModel() = default;
    CCardPageModel(const CCardPageModel&) = delete;
    CCardPageModel& operator=(const CCardPageModel&) = delete;

    // Activation: fills the page from the card and the CRU bits.  A derived page does its
    // part first and calls this one last.
    virtual void OnSetActive();

    // One CRU bit from a check box: the real console first (outputs only), then the
    // simulation.  bit may pass 15 (a bit at base + 2 x bit); remoteBit -1 is bit.
    void SetCruBit(bool box, int bit, int side, int remoteBit = -1);
    // The same at addresses of its own on each system; -1 writes nothing there.
    void SetCruBitAt(bool box, int simAddress, int side, int remoteAddress);
    void ReadCruBits();
    // One output bit of the real console; nothing without it.
    void ForceCruBit(int bit, int value);
    void ForceCruBitAt(int remoteAddress, int value);
    void ChangeFile(int image, const FileChooser& choose);
    // 1 when the size changed, 0 when the field holds no size the card can take.
    int ChangeSize(int image);

    // Handlers of the common controls.
    void OnSwitchedOn();
    void OnSelchangeType(int image);
    void OnDipSwitch(int n);
    void OnCruBitBox(int bit, int side);

    // The number parser of the device pages on one of the members: the field is rewritten
    // and the value returned (-1 when it holds no number).
    int GetNumber(std::string& field, int width);
    // What the page's controls show of a text member now; the parser restores it when a
    // field holds no number.  The Qt page notes each text it writes.
    void NoteShown(const std::string& field) { m_shownText[&field] = field; }

    // Shown, enabled and relabelled controls by id; controls not named keep their state.
    struct ControlState {
        bool shown = true;
        bool enabled = true;
    };
    void Show(int id, bool shown) { m_controls[id].shown = shown; }
    void Enable(int id, bool enabled) { m_controls[id].enabled = enabled; }
    bool Shown(int id) const;
    bool Enabled(int id) const;
    void SetLabel(int id, const std::string& text) { m_labels[id] = text; }
    const std::map<int, ControlState>& Controls() const { return m_controls; }
    const std::map<int, std::string>& Labels() const { return m_labels; }

    bool SimulationSelected() const;
    bool RemoteSelected() const;
    CSimulator& Sim() const;
    CRemoteSystem& Remote() const;
    CDebuggerApp& App() const { return m_app; }
    void UpdateAllDocuments() const;

    std::uint16_t m_cruBase = 0;
    std::uint16_t m_remoteCruBase = 0;
    CCard* m_pCard = nullptr;
    bool m_switchedOn = false;
    std::string m_file[kImages];
    std::string m_size[kImages];
    std::string m_cruText;
    std::string m_cruLabel = "CRU:";
    int m_type[kImages] = {};
    std::string m_id;
    bool m_outBit[16] = {};
    bool m_inBit[16] = {};
    bool m_dip[4] = {};
    // Image rows the page carries (0 to m_imageRows - 1).
    int m_imageRows = 2;
    // Whether the page shows the card's CRU bits; pages without them read none, which
    // spares the real console's link sixteen frames at each activation.
    bool m_cruRows = true;

protected:
    // The image rows' members from the card, for rows from..to - 1.
    void ReadImages(int from, int to);
    // Hides the output boxes and shows the "0"/"1" pairs without the simulation, and the
    // other way round with it; disables the card's own controls without it.
    void ShowForSystems();
    void Tell(const std::string& text) const;
    // The page's messages with the application's title.
    void TellTitled(const std::string& text) const;
    void ReportCruWrite(int answers) const;

private:
    CDebuggerApp& m_app;
    std::map<int, ControlState> m_controls;
    std::map<int, std::string> m_labels;
    std::map<const std::string*, std::string> m_shownText;
};

// "%04X" and friends: hexadecimal upper case, at least digits wide.
std::string Hex(std::uint32_t value, int digits);
// A field's text without its outer blanks, in upper case: what the hexadecimal parser reads
// (by it a typed "FFFFFFFF" is told apart from the parser's "no number").
std::string TrimmedUpper(std::string text);
