#pragma once
// What the Watch window shows and does, without its widgets: the rows of watched
// variables, the expressions in TI notation that name them on the simulation or the
// remote console, reading and formatting their values, parsing typed values and writing
// them back with log lines, the row moves, the in-place edit, the watch dialog's data and
// the window's workspace record.
#include <cstdint>
#include <string>
#include <vector>

class CDebuggerApp;
class CSimulator;

namespace plat {
class CArchive;
}

class CWatchModel {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr int kMinLines = 1, kMaxLines = 53;
    // The item data of a row that names no address for the disassembly.
    static constexpr std::uint32_t kNoKey = 0xFFFF0000u;
    // Results of the readers and the evaluator.
    static constexpr int rcNoData = -1, rcSyntax = -2, rcRemote = -3;
    // Operand kinds; kIndirect is added when the address came through "*" or an index.
    enum Kind { kCpu = 0, kVdp = 1, kGrom = 2, kCruIn = 4, kCruOut = 5, kValue = 6, kIndirect = 0x80 };
    // Display types, in the order of the dialog's list and the "Format" menu's types.
    enum Type { tHexBytes, tHexWords, tDecBytes, tDecWords, tBinBytes, tBinWords, tAscii, tBiased };
    static constexpr int kTypeCount = 8;
    // Nesting of "*", "(" and "[" beyond which an expression is a syntax error.
    static constexpr int kMaxNesting = 64;
    // The largest size a row keeps (bytes), and the bits a CRU row carries.
    static constexpr int kMaxSize = 255, kMaxCruBits = 32;
    // Columns of the list: the in-place edit takes kAddress and kValue.
    enum Column { cName, cAddress, cMark, cValue, cSpec };

    struct Row {
        std::string name, address, mark, value, spec;
        std::uint32_t key = kNoKey;
        bool selected = false;
    };

    // What the "Watched variable" dialog shows and returns.
    struct DialogData {
        bool peek = false;
        std::string name;
        bool use = false;
        std::string address;
        int type = tHexWords;
        int size = 2;
        std::string value;
        // What the value field shows was read from this address, type and size (opening
        // on a row, a peek, "Read"); false while it was never read (a new empty dialog).
        bool read = false;
        std::string readAddress, readValue;
        int readType = tHexWords, readSize = 2;
    };

    CWatchModel(CDebuggerApp& app, CSimulator& sim);

    std::vector<Row> m_rows;
    int m_focus = -1;     // the focused row, -1 none
    int m_lines = 8;
    int m_editRow = -1;   // in-place edit in progress, -1 none
    int m_editColumn = cValue;

    // --- expressions and values -----------------------------------------------------
    // Descriptor mode when any pointer is given: fills those and returns the address or
    // value.  Value mode without pointers: the word stored at the operand.  Negative
    // results are the rc codes.
    int EvalAddress(const std::string& text, std::size_t& pos, bool remote, int* kind, int* address,
                    int* device, int* page);
    // Bytes delivered into out (for CRU kinds (bits + 7) / 8), or an rc code.  key, when
    // given, receives the operand's TypedAddress (>FFFF0000 for a plain value).
    int ReadValue(const std::string& expression, Bytes& out, int count, std::uint32_t* key = nullptr);
    static std::string FormatValue(Bytes bytes, int type, int count);
    // Bytes written (CRU kinds: bits rounded up to bytes), or -1.
    int WriteValue(const std::string& expression, const Bytes& bytes, int count);
    // Parses text by the row's type, asks about a size too small, writes, logs and reads
    // back; the row's spec and value are not touched with rowLess.  The row's size after
    // any adjustment, 0 when the user cancels.
    int StoreInput(int row, const std::string& text, bool rowLess);
    // The bytes that typed text stands for in a display type.
    static Bytes ParseInput(const std::string& text, int type);
    // The text of a read: the value formatted, or the result's error text.
    std::string ValueText(const std::string& expression, int type, int size);
    static const char* ErrorText(int result);
    // Starts from the system selection, or from a leading "_" (remote) or "$" (simulation),
    // which pos then skips.
    bool ChooseSystem(const std::string& expression, std::size_t& pos) const;

    // --- rows ---------------------------------------------------------------------------
    static std::string MakeSpec(int type, int size, int use);
    // type masked with >F, size with >FF.
    static void ReadSpec(const std::string& spec, int& type, int& size, int& use);
    // The item data of a row: the operand's TypedAddress when it lends its name.
    std::uint32_t KeyFor(const std::string& name, const std::string& address, bool use);
    void RefreshRow(int row);
    void RefreshAll();
    // Rewrites the focused row's type; the mark stays as it was.
    void SetDisplayType(int type);
    void DeleteSelected();
    void DeleteFocused();
    void MoveUp();
    void MoveDown();
    int SelectedCount() const;
    // Whether two row lists keep the same ".wtc" contents: names, addresses, specs and
    // item data, in order.
    static bool SameSaved(const std::vector<Row>& a, const std::vector<Row>& b);

    // --- in-place edit ------------------------------------------------------------------
    // Starts editing a cell; false (nothing remembered) for columns other than Address
    // and Value or a row that does not exist.
    bool BeginEdit(int row, int column);
    const std::string& CellText(int row, int column) const;
    // "Set" or Enter: applies the text to the remembered cell; false when none is.  A
    // value typed as the cell showed it writes nothing.  A value whose row no longer
    // names what the cell showed (its expression, format or the place it leads to
    // changed) writes nothing either: the user is told, and the edit stays pending
    // (EditPending) over the row as it now stands, for the box to show the text again
    // and a second "Set" to write it.
    bool CommitEdit(std::string text);
    bool EditPending() const { return m_editRow >= 0; }

    // --- the dialog -----------------------------------------------------------------------
    // Data for editing the focused row; false when no row has the focus.
    bool DialogForRow(DialogData& d) const;
    // A new row; with an expression the dialog is in peek mode and shows its value.
    DialogData DialogForNew(const std::string& expression);
    // "Read": the value of the dialog's address with its type and size.
    void ReadIntoDialog(DialogData& d);
    // OK: a new row goes to the top; returns the row changed.
    int ApplyOk(const DialogData& d, bool isNew);
    // "Set": as OK for a new row, then the dialog's value is stored: only a value other
    // than the one read, and only where it was read.  kSetRefused: the address, type or
    // size changed since the value was read; nothing was done and the user was told, for
    // the dialog to open again as it was.
    static constexpr int kSetRefused = -2;
    int ApplySet(const DialogData& d, bool isNew);

    // --- other windows ----------------------------------------------------------------------
    // What a Memory window gets for "View memory" on the focused row: target (1 remote),
    // space, address, device as the Memory window's list position, page.  False for a
    // row that does not name memory.
    bool MemoryTarget(int& target, int& space, int& address, int& device, int& page);
    // The row that lends a name to the disassembly, or null.
    const Row* RowNamed(const std::string& name) const;
    // Operands as the disassembly shows them carry the names that rows lend; an
    // expression cannot read those, so each such name becomes the row's address as the
    // disassembly shows an address without a name (">%04X").  lenders: the rows of every
    // Watch window that lend names.
    static std::string ReplaceNames(const std::string& operand, const std::vector<const Row*>& lenders);
    // The rows of this window that lend names.
    void Lenders(std::vector<const Row*>& out) const;

    // Workspace record after the frame's: the line count.
    void Serialize(plat::CArchive& ar);

    // The remote console is chosen when selected (and the application has one).
    bool RemoteSelected() const;

private:
    struct Operand {
        int kind = 0, address = 0, device = 0, page = -1;
        bool operator==(const Operand&) const = default;
    };
    // Where an expression leads now: the system, the evaluation's result and operand.
    struct Place {
        bool remote = false;
        int result = 0;
        Operand op;
        bool operator==(const Place&) const = default;
    };
    Place PlaceOf(const std::string& expression);
    // The cell that the pending in-place edit was opened on.
    struct EditOrigin {
        std::string address, spec, value;
        Place place;
    };
    EditOrigin m_editFrom;

    int Eval(const std::string& text, std::size_t& pos, bool remote, Operand* out, int depth);
    int NumberPart(const std::string& text, std::size_t& pos, bool remote, bool& indirect, int depth,
                   bool* valueFlag);
    int Describe(const std::string& expression, bool& remote, Operand& op);
    // Reads count bytes of a memory operand: count, or an rc code.  Writes: false on
    // failure.
    int ReadMemory(bool remote, const Operand& op, int count, Bytes& out);
    bool WriteMemory(bool remote, const Operand& op, const Bytes& bytes, int count);
    void SwapRows(int a, int b);
    static std::uint32_t TypedKey(const Operand& op);

    CDebuggerApp& m_app;
    CSimulator& m_sim;
};
