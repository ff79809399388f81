#pragma once
// The Memory window's range commands without their widgets: the choices of the copy,
// compare and find dialog with its lists and presets, and the copy, compare, find, replace
// and replace-all walks over the pages and devices of either target, with their state
// kept between commands.
#include "kelvo/target/Simulator.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CDebuggerApp;
class CMemModel;

class CCopyFindModel {
public:
    enum Mode { mCopy, mCompare, mFind };
    enum Format { fHex, fAscii, fBiased };
    enum FindState { fsNone, fsShown, fsReplaceAll };
    static constexpr int kChunk = 256;

    // One side of the dialog: its device list, page label and list, as its space gives.
    struct Side {
        int target = -1, space = -1, device = -1;
        std::vector<std::string> devices, pages;
        std::string pageLabel;
    };
    // The dialog's members.
    struct Choices {
        int mode = mCopy;
        Side src, dst;
        std::string from, to, pagesFrom, pagesTo, dstAddress, dstPage;
        std::string findText, substText;
        int findFormat = fHex, substFormat = fHex;
    };

    explicit CCopyFindModel(CDebuggerApp& app);

    // The dialog's texts by mode: its title and the OK button's, the groups' titles.
    static const char* Title(int mode) { return mode == mCompare ? "Compare memory" : "Copy memory"; }
    static const char* OkText(int mode) { return mode == mCompare ? "Compare" : mode == mFind ? "Find" : "Copy"; }
    static const char* SourceTitle(int mode) { return mode == mCompare ? "Compare" : "Source"; }
    static const char* DestinationTitle(int mode) { return mode == mCompare ? "With" : "Destination"; }

    // The choices as the window presets them (the lists not yet filled).
    Choices Preset(int mode, const CMemModel& window) const;
    // Refills one side's lists for its space and resets its device and page texts.
    void FillSource(Choices& c) const;
    void FillDestination(Choices& c) const;
    // The lost-focus check of the six address and page fields: false, and the text put
    // back, when it is neither "Current", empty nor one hexadecimal number.
    static bool CheckField(std::string& text, const std::string& before);

    // OK in the dialog: stores the choices and resolves them; false (after its message,
    // if any) when nothing may run.
    bool Accept(const Choices& c);

    // The commands.  Each points the window through show / refresh.
    void Copy();
    void Compare();
    void Find();
    void Replace();
    void ReplaceAll();

    static ByteString ParsePattern(const std::string& text, int format);

    // The window: pointed at a place (target, space, address, device, page; a negative
    // page shows "Current"), or refreshed where it stands.
    std::function<void(int, int, int, int, int)> m_show;
    std::function<void()> m_refresh;

    // The state between commands.
    int m_srcTarget = 0, m_dstTarget = 0, m_srcSpace = 0, m_dstSpace = 0;
    int m_cursor = 0, m_rangeEnd = 0, m_size = 0, m_dstAddress = 0, m_dstStart = 0;
    int m_firstPage = -1, m_srcPage = -1, m_lastPage = -1, m_pageStep = 1, m_dstPage = -1;
    // Source pages a walk visits on each device, and those still to come on this one.
    int m_passes = 0, m_passesLeft = 0;
    int m_srcDevice = 0, m_firstDevice = 0, m_lastDevice = 0, m_dstDevice = 0;
    std::string m_findText, m_substText;
    int m_findFormat = fHex, m_substFormat = fHex;
    int m_foundAddress = 0;
    int m_findState = fsNone;
    // Whether a compare or a find dialog has run in this window: the "again" commands
    // have nothing to go on before.
    bool m_compareReady = false, m_findReady = false;

private:
    enum Walk { wFound, wNone, wFailed };
    int RangeStart() const { return m_rangeEnd - m_size; }
    bool PagesLeft() const;
    void NextPage();
    int ResolveCurrent(int target, int space, int base) const;
    // A read or write on a target; -1 when the remote console failed.
    int Read(int target, int space, int address, int count, int device, int page, ByteString& out) const;
    int Write(int target, int space, int address, const ByteString& bytes, int device, int page);
    void LogEdit(int target, int space, int address, int device, int page, int count);
    Walk Search(const ByteString& pattern);
    bool WriteSubstitute(const ByteString& substitute);
    void FillSide(Side& side, bool source, int mode) const;

    CDebuggerApp& m_app;
};
