#pragma once
// What the Disassembly window shows, without its widgets: the rows disassembled from the
// simulation's CPU memory or GROM with names, comments and breakpoint marks, how the
// window follows the program counter, the device and base lists by language, and the
// tab-separated listing (the ".cmt" comment file is AssmCommentFile.h).
#include <cstdint>
#include <string>
#include <vector>

class CBp;
class CDebuggerApp;
class CSimulator;

namespace plat {
class CArchive;
}

class CAssmModel {
public:
    enum Language { lang9900, langGpl, langFmt, langLoopInc, langLoopDec };
    static constexpr int kNoStart = 0x10000;
    static constexpr int kMinLines = 1, kMaxLines = 1000;

    struct Row {
        std::string bp, addr, text, values, comment;
        int address = 0;
    };

    CAssmModel(CDebuggerApp& app, CSimulator& sim);

    // The controls' members.
    int m_target = 0;         // 0 simulation, 1 TI-99/4A
    // The window shows the remote console (and the application has one).
    bool RemoteTarget() const;
    int m_language = lang9900;
    std::string m_address = "Curr";
    int m_device = 0;
    std::string m_page = "Curr";
    std::string m_label = "Page:";
    std::string m_currentDevice, m_currentPage;
    std::vector<std::string> m_deviceList, m_pageList;

    int m_lines = 20;
    int m_start = kNoStart;
    int m_next = 0;
    int m_middle = 0;
    int m_firstLength = 0;
    int m_blockLength = 0;
    int m_fmt = 0;
    // The states after the last and the first row, where "vv" and "v" go on; for the
    // middle row, the state it was read in, where "Curr" starts again.
    int m_fmtAfterLast = 0, m_fmtAfterFirst = 0, m_fmtAfterMiddle = 0;

    std::vector<Row> m_rows;

    // Where the rows were read: the target, language, device and page or base of the
    // last fill, the page as the field reads.
    struct Source {
        int target = -1, language = -1, device = -1;
        std::string page;
    };
    Source m_rowsFrom;
    // The name of the first box that no longer says where the rows came from ("system",
    // "language", "device", "page" or "base"), or null when they all still do.
    const char* MovedSinceFill() const;

    // Language combo closed: FMT state, device and base lists, label, then a refill.
    void LanguageChange();
    // Shows an address in a language (0 TMS9900, 1 GPL).
    void GoTo(int language, const std::string& address);
    // Refill with the start moved by delta bytes (0: resolve again).
    void Fill(int delta);
    // The buttons: "=", "^", "^^", "v", "vv".
    void Equal() { Fill(0); }
    void UpLine() { Fill(m_language == lang9900 ? -2 : -1); }
    void UpBlock() { Fill(m_language == lang9900 ? -32 : -16); }
    void DownLine();
    void DownBlock();
    // Lost focus of the address or page box: rewrites the field, resolves the start
    // again without refilling.
    void AddressLostFocus(const std::string& restore);
    void PageLostFocus(const std::string& restore);
    void SetLines(int lines);

    // Start of the list for delta, or -1 when none can be found.
    int ResolveStart(int delta);

    // The window's own part of its workspace record, after the frame's, as the file holds
    // it: the address and the page or base as GetNumber reads their texts.  Reading one
    // takes only the fields; a record cut short leaves this as it was.
    struct Record {
        std::int32_t lines = 20, target = 0, language = lang9900, address = -1, device = 0, page = -1;
        void Serialize(plat::CArchive& ar);
    };
    Record GetRecord() const;
    // Resizes to the line count and shows the stored place, reading the memory there.
    void ApplyRecord(const Record& record);
    // The record written from the fields on show, or read and applied.
    void Serialize(plat::CArchive& ar);

    // GetNumber in the window's variant: "Curr" and "Any" give -1.
    static int Number(std::string& text, const std::string& restore);

    // The device the lists name at position n, for keys, names and markers.
    int KeyDevice() const;

    // The tab-separated listing of the rows.
    std::string Listing() const;

    // The PC and GPL breakpoints that the "BP" markers show, or null.
    CBp* PcBreakpoint(int a, int device, int page) const;
    CBp* GplBreakpoint(int a, int device, int base) const;

private:
    void BuildLists();
    void FillTms9900(int start, int page);
    void FillGpl(int start, int base);
    const std::string* FindComment(std::uint32_t key) const;
    int FollowCurrent(int current, int previousStart, bool gpl);

    CDebuggerApp& m_app;
    CSimulator& m_sim;
};
