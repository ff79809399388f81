#pragma once
// What the Breakpoints window does, without its widgets: the nine types' maps as one set,
// the rows of the list with their texts and filter, the two services that put a
// breakpoint into the maps and take it out again, the buttons' and the context menu's
// actions, the in-place editor of "Count" and "Condition", and the view's workspace
// record.  The breakpoints belong to the maps; a row only points at one, and every use
// of a row first checks that its map still files that breakpoint under the row's key.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBp;
class CBpMachine;
class CDebuggerApp;
class CRemoteSystem;
class CBreakpointDlgModel;

namespace plat {
class CArchive;
}

// The breakpoint maps of all nine types: the application's eight and the remote
// console's.  Type 0 has a map only while the application has a remote system.
class CBpMaps {
public:
    explicit CBpMaps(CDebuggerApp& app);
    ~CBpMaps();
    CBpMaps(const CBpMaps&) = delete;
    CBpMaps& operator=(const CBpMaps&) = delete;

    bool HasMap(int type) const;
    CBp* Find(int type, std::uint32_t key) const;
    // Takes a new breakpoint over (its m_type picks the map) and files it under key;
    // null (and the breakpoint gone) when the type has no map or the key is taken.
    CBp* AdoptAt(std::unique_ptr<CBp> bp, std::uint32_t key);
    // Files a breakpoint of the map under one more key when the key is free.
    bool Enter(int type, std::uint32_t key, CBp* bp);
    // Takes the keys out, whatever they point to.
    void EraseKeys(int type, const std::vector<std::uint32_t>& keys);
    // Takes every key that points to bp out of its map and deletes it; nothing is written
    // to the console.
    void Destroy(CBp* bp);
    // Every entry of a type's map, by descending key.
    std::vector<std::pair<std::uint32_t, CBp*>> Entries(int type) const;
    // The entries under each breakpoint's first key, by descending key.
    std::vector<std::pair<std::uint32_t, CBp*>> FirstEntries(int type) const;
    // The keys under which the map files bp.
    std::vector<std::uint32_t> KeysOf(const CBp* bp) const;

    CDebuggerApp& App() const { return m_app; }
    CRemoteSystem* Remote() const;
    // What a breakpoint's condition reads: the console for type 0, else the simulation.
    CBpMachine& MachineOf(int type);

private:
    CDebuggerApp& m_app;
    std::unique_ptr<CBpMachine> m_simMachine;
};

// The number of keys of a breakpoint's range: the size clipped to its address space, 1
// for an "Any" address and for the types without a range.
int BpRangeCount(int type, std::uint32_t key, int size);
// Its keys: the first key, then the low 16 bits advanced by the type's key step.
std::vector<std::uint32_t> BpRangeKeys(int type, std::uint32_t key, int size);
// The "Address" text of a row that shows a breakpoint under key.  deviceName gives a
// device's short name.
std::string BpAddressText(int type, std::uint32_t key, int size, bool expand,
                          const std::function<std::string(int)>& deviceName);
// The list's type text with the "r" and "w" of the access types.
std::string BpTypeText(const CBp& bp);
// A count as the list and the fields show it: "%04X" of the 32-bit counter, so -5 is
// FFFFFFFB, which reads back as -5.
std::string BpCountText(int counter);
// The count that a field's text means, from the number the 16-bit parser read in it: a
// text negated ("-5") or inverted ("~4") is the negative count of the whole 32 bits;
// any other text is the number itself (8000 is 32768).
int BpCountValue(const std::string& text, int number);

// The two services every part uses to put a breakpoint into the maps and to take it out.
class CBpService {
public:
    explicit CBpService(CDebuggerApp& app) : m_maps(app) {}

    // Runs the dialog (false: Cancel) on the prepared model, as often as the user answers
    // "No" to the replace question.
    using DialogRunner = std::function<bool(CBreakpointDlgModel&)>;
    // 1 when a breakpoint was entered or changed, 2 when the user cancelled or a remote
    // breakpoint word could not be placed.  With bp null a new one, preset with type,
    // address and the enables unless type is -1.
    int EditBreakpoint(CBp* bp, int type, int address, int read, int write, const DialogRunner& run);
    // Puts a remote breakpoint's word back (when it is known), takes every key of bp out
    // of its map and deletes it.
    void DeleteBreakpoint(CBp* bp);

    // The dialog's fields from a breakpoint, or from the defaults and presets.
    void PrepareDialog(CBreakpointDlgModel& dlg, const CBp* bp, int type, int address, int read,
                       int write) const;
    // Files bp (already adopted, with its type, key and size set) under the other keys of
    // its new range that are free, and takes out the keys that point to it outside that
    // range.
    void FileRange(CBp* bp);

    CBpMaps& Maps() { return m_maps; }

private:
    // The key of the dialog's fields after OK; false when the address cannot be read.
    bool KeyOf(const CBreakpointDlgModel& dlg, std::uint32_t& key, int& size) const;

    CBpMaps m_maps;
};

class CBpModel {
public:
    enum Box {
        bPc, bGpl, bCpuMem, bGrom, bVdpMem, bCru, bRead, bWrite, bActive, bInactive, bCounting,
        bNotCounting, bConditional, bUnconditional, bRemote, bOpcodes, bGplOpcodes, bExpand,
        boxCount
    };
    // The boxes in the form's order, with their texts.
    struct BoxInfo {
        Box box;
        const char* text;
    };
    static const std::array<BoxInfo, boxCount> kFormBoxes;
    static constexpr int kMinLines = 1, kMaxLines = 43;
    enum Column { cBp, cType, cAddress, cCount, cCondition };

    struct Row {
        CBp* bp = nullptr;
        int type = 0;
        std::uint32_t key = 0;
        std::string mark, typeText, address, count, condition;
        // Two rows are equal when they show the same breakpoint with the same settings.
        bool operator==(const Row&) const = default;
    };

    explicit CBpModel(CDebuggerApp& app);

    // Rebuilds the rows from the maps and the boxes.
    void Refresh();
    // The row's breakpoint, or null when its map no longer files it under the row's key.
    CBp* Live(int row) const;

    // "New", double click and "Edit...": the service, the caller refreshes.
    int New(const CBpService::DialogRunner& run);
    int Edit(int row, const CBpService::DialogRunner& run);
    // "Act/Inact": a pending in-place edit is applied (editorVisible: Enter in the editor
    // rather than a click on the button); otherwise the selected rows' breakpoints take the
    // inverse of the first one's active flag.  True when the windows are to be refreshed.
    bool ActInact(const std::vector<int>& selected, bool editorVisible);
    // "Remove" and "Delete": each breakpoint of the rows once.
    void Remove(const std::vector<int>& rows);
    // The context menu on one row.
    void Activate(int row, bool on);
    void ResetCount(int row);
    void NoCount(int row);

    // In-place editing: a click on the "Count" or "Condition" cell of an existing row
    // opens it (false for other cells); the text is what the editor shows.
    bool OpenEditor(int row, int column);
    bool EditPending() const { return m_editRow >= 0; }
    int EditRow() const { return m_editRow; }
    int EditColumn() const { return m_editColumn; }
    std::string m_editText;

    // Workspace record: the line count, then the boxes in the record's order.
    void Serialize(plat::CArchive& ar);
    void SetLines(int lines);

    CBpService& Service() { return m_service; }

    std::array<int, boxCount> m_boxes{};
    int m_lines = 10;
    std::vector<Row> m_rows;

private:
    void ApplyPending(bool editorVisible);
    std::string DeviceName(int device) const;

    CDebuggerApp& m_app;
    CBpService m_service;
    int m_editRow = -1;
    int m_editColumn = -1;
    // What the edited row showed when the editor opened: a refill that changed the row
    // drops the edit rather than apply it to another breakpoint.
    CBp* m_editBp = nullptr;
    int m_editType = 0;
    std::uint32_t m_editKey = 0;
};
