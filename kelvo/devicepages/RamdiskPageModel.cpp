/*
 * Turns the tables that ROS keeps in the card's DSR RAM into the page's texts, and edited texts
 * back into card memory. OnSetActive reads everything and fills both the texts and m_table, the
 * copy of the drive table that Start, Sectors and the edit handlers rely on, so it has to run
 * before they can do anything useful. Most handlers parse a text, write a few bytes and then call
 * Refresh, so that the page shows what the card really holds. Export and Import move whole 2 KB
 * pages between a drive and a file, after settling any disagreement about the size with the user.
 */
#include "kelvo/devicepages/RamdiskPageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RamdiskCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cstdio>

namespace {

using Bytes = std::vector<std::uint8_t>;
using plat::PromptAnswer;
using plat::PromptButtons;

constexpr int kDevice = 1;
// The ROS data in the card's DSR RAM (page 0), and past >5800 of its top (page >4000).
constexpr int kRosWord = 0x4014, kAutoStart = 0x4036, kTable = 0x4200, kNumbers = 0x42EE, kFirstNumber = 0x42F2;
constexpr int kRamboCount = 0x5888, kMemoryTable = 0x5898, kVersion = 0x5FDC, kWindow = 0x5800;
constexpr int kDsrTop = 0x4000;
constexpr int kSector = 256;
// In sectors, which is 180 pages; it caps the size that "next" gives a drive.
constexpr int kLargestDrive = 1440;

// Drops the low mark bit and the top two bits, so the result lies in 0 to >1FFF. Word >0247 gives
// 2 x 128 + >47 / 2 = >100 + >23 = page >123.
int PageOfWord(std::uint8_t high, std::uint8_t low) { return ((high & 0x3F) * 128) | (low / 2); }
// High byte first. The buffer must hold the byte at at + 1, so callers check the length before
// they call.
int Word(const Bytes& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

std::string Decimal(int v) { return std::to_string(v) + "."; }

// A name kept in card memory: up to n characters, ending at the first zero byte.
std::string Text(const Bytes& b, std::size_t n) {
    std::string text(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
    return text.substr(0, text.find('\0'));
}

PromptAnswer Ask(const std::string& text, PromptButtons buttons) {
    return plat::Prompt().Ask(text, {}, buttons, plat::PromptIcon::Question);
}

void Say(const std::string& text) { plat::Prompt().Ask(text, {}, PromptButtons::Ok, plat::PromptIcon::None); }

}  // namespace

CRamdiskPageModel::CRamdiskPageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_ramdisk) {}

CRamdiskCard& CRamdiskPageModel::Card() const { return static_cast<CRamdiskCard&>(*m_pCard); }

// Image 1 is the RAMdisk memory itself. Its size in bytes shifted by 11 gives 2 KB pages: >800000
// bytes make >1000 pages. The figure comes from the simulated card even when just the console is
// selected.
int CRamdiskPageModel::TotalPages() const {
    return static_cast<int>((m_pCard->m_images[1].m_size >> 11) & 0xFFFF);
}

// 0 stands both for an unread table and for an entry without a drive, and the callers treat page 0
// as no drive.
int CRamdiskPageModel::Start(int row) const {
    if (!HaveTable()) return 0;
    const auto at = static_cast<std::size_t>(4 * row);
    return PageOfWord(m_table[at], m_table[at + 1]);
}

int CRamdiskPageModel::Sectors(int row) const {
    if (!HaveTable()) return 0;
    return Word(m_table, static_cast<std::size_t>(4 * row + 2));
}

std::string CRamdiskPageModel::SizeText(int sectors) const { return Decimal(sectors); }

int CRamdiskPageModel::ReadCardMemory(Bytes& out, int address, int count, int page) {
    out.clear();
    if (SimulationSelected()) return Sim().ReadDeviceMemory(out, 0, address, count, kDevice, page);
    if (RemoteSelected()) return Remote().ReadBlock(out, 0, address, count, kDevice, page);
    return -1;
}

int CRamdiskPageModel::WriteCardMemory(const Bytes& data, int address, int page) {
    const int count = static_cast<int>(data.size());
    // With both systems selected the simulation's count replaces the console's, so callers see the
    // simulation's result.
    int written = -1;
    if (RemoteSelected()) written = Remote().WriteBlock(data, 0, address, count, kDevice, page);
    if (SimulationSelected()) {
        written = Sim().WriteDeviceMemory(data, 0, address, count, kDevice, page);
        // The writes made through here go to DSR RAM, which is image 0. Import changes the drives'
        // pages through WritePage instead.
        m_pCard->m_images[0].m_dirty = 1;
    }
    return written;
}

void CRamdiskPageModel::OnSetActive() {
    const int total = TotalPages();
    if (SimulationSelected()) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", Card().SetPage(kWindow, -1));
        m_page = text;
        m_total = Hex(static_cast<std::uint32_t>(total), 4);
    }
    Bytes b;
    // Any nonzero word counts as on, not just the one that OnAutoStart writes.
    m_autoStart = ReadCardMemory(b, kAutoStart, 2, 0) == 2 && (b[0] | b[1]) != 0;

    if (ReadCardMemory(b, kRosWord, 2, 0) == 2) {
        // Undoes the page word that OnRos writes: >0041 gives page >0020. The shift is signed, so
        // a set top bit is carried down and words from >8000 up give pages from >C000 up.
        const auto word = static_cast<std::int16_t>(Word(b, 0) & 0xFFFE);
        const int ros = (word >> 1) & 0xFFFF;
        m_ros = Hex(static_cast<std::uint32_t>(ros), 4);
        // The version text is read through the ROS page itself, so the page has to be known first.
        m_version = ReadCardMemory(b, kVersion, 10, ros) >= 10 ? Text(b, 10) : std::string();
    } else {
        m_version.clear();
    }

    // The count is in groups of four pages; an unreadable count is taken as no RAMBO area.
    const int count = ReadCardMemory(b, kRamboCount, 2, kDsrTop) == 2 ? Word(b, 0) : 0;
    // With the memory table unreadable the last page is taken as the card's end, and its
    // text stays as it was.
    int last = total;
    if (ReadCardMemory(b, kMemoryTable, 96, kDsrTop) >= 96) {
        last = 0;
        for (int j = 0; j < 48; ++j) {
            const auto at = static_cast<std::size_t>(2 * j);
            const int v = PageOfWord(b[at], b[at + 1]);
            if (v == 0) continue;
            // The first nonzero word settles the end. Each zero word before it stands for four
            // pages, and the sum is rounded up to the next multiple of four: page >3F8 in the
            // second word gives >3FC, then >3FF, then >400.
            last = (((v + 4 * j) | 3) + 1) & 0xFFFF;
            m_lastPage = Hex(static_cast<std::uint32_t>(last), 4);
            break;
        }
    }
    // The limit for the topmost drive: the end of the card, or the start of the RAMBO area when
    // there is one.
    int upper = total;
    if (count == 0) {
        m_ramboStart = "None";
    } else {
        // Start plus span equals the last page. With a count of 3 and a last page of >400 the span
        // is 8 and the start >3F8.
        m_ramboSpan = Hex(static_cast<std::uint32_t>((4 * count - 4) & 0xFFFF), 4);
        upper = last - 4 * count + 4;
        m_ramboStart = Hex(static_cast<std::uint32_t>(upper & 0xFFFF), 4);
    }

    Bytes table, numbers;
    // Both blocks must arrive in full before anything is replaced; otherwise the table and the
    // drive rows keep their earlier values.
    if (ReadCardMemory(table, kTable, 40, 0) >= 40 && ReadCardMemory(numbers, kNumbers, 96, 0) >= 96) {
        table.resize(40);
        m_table = table;
        for (int i = 0; i < kDrives; ++i) {
            m_mark[i].clear();
            m_dskLabel[i] = "DSK";
            // The block begins four bytes below kFirstNumber, so this is the same byte that
            // OnNumber writes. For the last drive it is byte 94 of the 96 read.
            const char c = static_cast<char>(numbers[static_cast<std::size_t>(4 + 10 * i)]);
            m_number[i] = c ? std::string(1, c) : std::string();
            const int start = Start(i), size = Sectors(i);
            m_first[i] = Hex(static_cast<std::uint32_t>(start), 3);
            m_size[i] = SizeText(size);
            // An unused entry loses its label, name and disk size, but its number, first page and
            // size stay on show for editing.
            if (start == 0 || size == 0) {
                m_dskLabel[i].clear();
                m_diskName[i].clear();
                m_diskSize[i].clear();
                continue;
            }
            // Finds the nearest other drive that starts at or above this one. Equal starts count
            // too, so two drives on the same page are both marked as overlapping.
            int next = upper;
            for (int j = 0; j < kDrives; ++j)
                if (j != i && Start(j) != 0 && Start(j) >= start && Start(j) < next) next = Start(j);
            const int end = start + Pages(i);
            // "+" means free pages follow, "!" an overlap. A drive at >20 with 360 sectors takes
            // 45 pages and ends at >4D: with the next at >50 it shows "+", at >4D nothing, at >40
            // "!".
            m_mark[i] = end < next ? "+" : end > next ? "!" : "";
            Bytes sector;
            // The drive's first page begins with the disk's own header: ten characters of name,
            // then the size in sectors. If it can't be read, the page number takes the place of
            // the size.
            if (ReadCardMemory(sector, kWindow, 12, start) >= 12) {
                m_diskName[i] = Text(sector, 10);
                m_diskSize[i] = Decimal(Word(sector, 10));
            } else {
                m_diskName[i] = "Error, page";
                m_diskSize[i] = ">" + Hex(static_cast<std::uint32_t>(start), 4);
            }
        }
    }
    CCardPageModel::OnSetActive();
}

void CRamdiskPageModel::Refresh() { OnSetActive(); }

void CRamdiskPageModel::OnSetPage() {
    const int v = GetNumber(m_page, 4);
    if (v < 0) return;
    if (SimulationSelected()) Card().SetPage(kWindow, v);
    if (RemoteSelected()) Remote().SelectPage(v, kWindow, 1);
    UpdateAllDocuments();
}

// Stores the character and its value side by side, so "3" becomes >33 and >03. An empty text
// writes two zeros, which OnSetActive shows as no number.
void CRamdiskPageModel::OnNumber(int row) {
    Bytes b(2, 0);
    if (!m_number[row].empty()) {
        b[0] = static_cast<std::uint8_t>(m_number[row][0]);
        b[1] = static_cast<std::uint8_t>(b[0] - '0');
    }
    WriteCardMemory(b, kFirstNumber + 10 * row, 0);
    UpdateAllDocuments();
}

// Changes just the copy in m_table; the card sees it when the table is written out. WriteEntryWord
// does the reverse and leaves the copy to the next Refresh.
void CRamdiskPageModel::PutTableWord(int row, int offset, int value) {
    const auto at = static_cast<std::size_t>(4 * row + offset);
    m_table[at] = static_cast<std::uint8_t>(value >> 8);
    m_table[at + 1] = static_cast<std::uint8_t>(value);
}

void CRamdiskPageModel::WriteEntryWord(int row, int offset, int value) {
    const Bytes b = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    WriteCardMemory(b, kTable + 4 * row + offset, 0);
}

void CRamdiskPageModel::OnFirstPage(int row) {
    if (!SimulationSelected() && !RemoteSelected()) return;
    if (!HaveTable()) return;
    const int total = TotalPages();
    // Matching without the first letter accepts both "next" and "Next".
    if (m_first[row].find("ext") == std::string::npos) {
        const int v = GetNumber(m_first[row], 4);
        if (v < 0) return;
        // Only the first page is written; the entry keeps its size.
        WriteEntryWord(row, 0, v * 2 + 1);
        Refresh();
        UpdateAllDocuments();
        return;
    }
    // "next": the first gap of free pages above the drive that starts nearest above it.
    const int s = Start(row);
    // Gives the row of the lowest drive with a nonzero size that starts above from and below
    // limit, or -1 if there is none.
    auto lowestAbove = [&](int from, int limit) {
        int found = -1;
        for (int j = 0; j < kDrives; ++j)
            if (Sectors(j) != 0 && Start(j) > from && Start(j) < limit && (found < 0 || Start(j) < Start(found)))
                found = j;
        return found;
    };
    // An unused entry has start 0, so its search begins at the lowest drive on the card.
    int k = lowestAbove(s, 0x10000);
    int gap = 0;
    while (k >= 0) {
        const int above = lowestAbove(Start(k), total);
        const int next = above < 0 ? total : Start(above);
        // Free pages between drive k and the one above it, or the card's end. With a 45-page drive
        // at >20 and another at >60 this is >60 - >20 - >2D = 19, so the new drive starts at >4D
        // with 152 sectors.
        gap = next - Start(k) - Pages(k);
        if (gap >= 1 || above < 0) break;
        k = above;
    }
    // No drive above, or no free page after the last one: the old start is put back in the field
    // and the card is left alone.
    if (k < 0 || gap < 1) {
        m_first[row] = Hex(static_cast<std::uint32_t>(s), 4);
        return;
    }
    const int first = Start(k) + Pages(k);
    const int sectors = std::min(gap * 8, kLargestDrive);
    const Bytes b = {static_cast<std::uint8_t>((first * 2 + 1) >> 8), static_cast<std::uint8_t>(first * 2 + 1),
                     static_cast<std::uint8_t>(sectors >> 8), static_cast<std::uint8_t>(sectors)};
    // First page and size go out in one write of the whole entry.
    WriteCardMemory(b, kTable + 4 * row, 0);
    Refresh();
    UpdateAllDocuments();
}

// Works on m_table first and writes it at the end, so the questions can still be cancelled with
// the card unchanged. "Next" drives are those that start higher on the card, whatever their rows.
void CRamdiskPageModel::OnResize(int row) {
    if (!HaveTable()) return;
    const int old = Sectors(row);
    int sectors = GetNumber(m_size[row], 4);
    if (sectors < 0) return;
    const int total = TotalPages();
    const int s = Start(row);
    int next = total;
    for (int j = 0; j < kDrives; ++j)
        if (Start(j) > s && Start(j) < next) next = Start(j);
    auto restore = [&] { m_size[row] = SizeText(old); };

    if (sectors == 0 && row < kDrives - 1 && s != 0) {
        const PromptAnswer a = Ask("Remove next drive(s) too?", PromptButtons::YesNoCancel);
        // Cancel abandons the resize, as it does everywhere else.
        if (a == PromptAnswer::Cancel) {
            restore();
            return;
        }
        if (a == PromptAnswer::Yes) {
            // This clears the drive itself and those that start at or above it. With next set to s
            // the gap below comes out as 0, so the question about moving drives is not asked.
            for (int j = 0; j < kDrives; ++j)
                if (Start(j) >= s) std::fill_n(m_table.begin() + 4 * j, 4, std::uint8_t{0});
            next = s;
        }
    }
    // In pages: positive is room left over, negative an overlap. A drive at >20 with the next at
    // >4D, resized to 720 sectors, needs 90 pages where 45 are free, which gives -45. If next is
    // still the card's end, no drive is there to move and nothing is asked.
    const int gap = next - s - (sectors + 7) / 8;
    PromptAnswer a = PromptAnswer::No;
    if (gap >= 1 && next < total)
        a = Ask("This will leave a gap before next drive(s). Move them up?", PromptButtons::YesNoCancel);
    else if (gap < 0 && next < total)
        a = Ask("This will overlap with next drive(s). Move them down?", PromptButtons::YesNoCancel);
    if (a == PromptAnswer::Yes) {
        // The drives above all shift by the same amount and keep their spacing; with a gap of -45
        // the one at >4D goes to >7A, just where the resized drive ends.
        for (int j = 0; j < kDrives; ++j)
            if (Start(j) > s) PutTableWord(j, 0, (Start(j) - gap) * 2 + 1);
    } else if (a == PromptAnswer::Cancel) {
        // Cancelling the move offers to fill the space exactly, 45 pages giving 360 sectors,
        // unless the old size did so already. Answering No to the move keeps the typed size along
        // with its gap or overlap.
        if (s + (old + 7) / 8 != next && Ask("Adjust size to fit?", PromptButtons::YesNo) == PromptAnswer::Yes) {
            sectors = (next - s) * 8;
        } else {
            restore();
            return;
        }
    }
    PutTableWord(row, 2, sectors);
    // One write carries the new size together with all moved or cleared entries.
    if (WriteCardMemory(m_table, kTable, 0) < 40) return;
    Refresh();
    UpdateAllDocuments();
}

void CRamdiskPageModel::OnAutoStart() {
    const Bytes b = m_autoStart ? Bytes{0x42, 0x28} : Bytes{0x00, 0x00};
    WriteCardMemory(b, kAutoStart, 0);
    UpdateAllDocuments();
}

// The reverse of the RAMBO figures in OnSetActive: it turns a start page into a count of four-page
// groups. Start >3F8 with last page >400 gives 8 / 4 + 1 = 3.
void CRamdiskPageModel::OnRambo() {
    int count = 0;
    if (m_ramboStart.find("one") != std::string::npos) {
        count = 0;
    } else if (m_ramboStart.find("est") != std::string::npos) {
        const int last = GetNumber(m_lastPage, 4);
        if (last == -1) return;
        int used = 0;
        // Ends up as the highest page reached by the drives, from which "Rest" takes what is left.
        for (int i = 0; i < kDrives; ++i) used = std::max(used, Start(i) + Sectors(i) / 8);
        count = ((last - used) >> 2) + 1;
    } else {
        const int start = GetNumber(m_ramboStart, 4);
        const int last = GetNumber(m_lastPage, 4);
        if (start == -1 || last == -1) return;
        // A start beyond the last page means no RAMBO area, while a start equal to it still gives
        // one group.
        count = start > last ? 0 : ((last - start) >> 2) + 1;
    }
    const Bytes b = {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    WriteCardMemory(b, kRamboCount, kDsrTop);
    Refresh();
    UpdateAllDocuments();
}

void CRamdiskPageModel::OnRos() {
    const int v = GetNumber(m_ros, 4);
    if (v == -1) return;
    // The page in page-word form: >0020 is written as >0041.
    const int word = v * 2 + 1;
    WriteCardMemory({static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)}, kRosWord, 0);
    Refresh();
    UpdateAllDocuments();
}

// The size questions come before the file dialog, so a cancel there leaves no file touched. The
// result is 1 only after the commit succeeds.
int CRamdiskPageModel::Export(int row, const DiskChooser& choose) {
    if (!HaveTable()) return 0;
    const int first = Start(row);
    int sectors = Sectors(row);
    Bytes head;
    if (ReadCardMemory(head, kWindow, 16, first) < 16) return 0;
    const int disk = Word(head, 10);
    // The drive table and the disk's own header each hold a size. Yes keeps the table's, No takes
    // the header's.
    if (sectors != disk) {
        const PromptAnswer a = Ask("Drive and disk sizes don't match. Use drive size?", PromptButtons::YesNoCancel);
        if (a == PromptAnswer::Cancel) return 0;
        if (a == PromptAnswer::No) sectors = disk;
    }
    // Rounded up to whole pages: 361 sectors take 46.
    const int pages = (sectors + 7) / 8;
    if (pages == 0) return 0;
    const std::string path = choose ? choose(true, App().m_simulationFolder) : std::string();
    if (path.empty()) return 0;
    plat::CAtomicFile file;
    if (!file.Open(path)) {
        Say("Cannot open file " + path);
        return 0;
    }
    for (int i = 0; i < pages; ++i) {
        Bytes page;
        // With both systems selected the pages come from the simulation, as they do in
        // ReadCardMemory.
        if (SimulationSelected()) Card().ReadPage(page, first + i);
        else if (RemoteSelected()) Remote().ReadBlock(page, 0, kWindow, kPageBytes, kDevice, first + i);
        else continue;
        // Pages past the card's end go out as zeros: the file holds whole pages.
        page.resize(kPageBytes, 0);
        file.Write(page.data(), page.size());
    }
    if (!file.Commit()) {
        Say("Cannot open file " + path);
        return 0;
    }
    return 1;
}

// Checks the drive, the file and the sizes in turn, and every cancel returns before the first page
// is written.
int CRamdiskPageModel::Import(int row, const DiskChooser& choose) {
    if ((!SimulationSelected() && !RemoteSelected()) || !HaveTable()) return 0;
    const int first = Start(row);
    const int sectors = Sectors(row);
    if (sectors == 0) {
        Say("Drive is not formatted.");
        return 0;
    }
    const std::string path = choose ? choose(false, App().m_simulationFolder) : std::string();
    if (path.empty()) return 0;
    Bytes data;
    if (plat::NotARegularFile(path) || !plat::ReadWholeFile(path, data)) {
        Say("Cannot open file " + path);
        return 0;
    }
    // The mark sits in bytes 13 to 15, right after the size word and one further byte. A file
    // without it can still be imported if the user agrees.
    const bool marked = data.size() >= 16 && data[13] == 'D' && data[14] == 'S' && data[15] == 'K';
    if (!marked && Ask("This file doesn't seem to contain a valid disk image.", PromptButtons::OkCancel) ==
                       PromptAnswer::Cancel)
        return 0;
    const int disk = data.size() >= 12 ? Word(data, 10) : 0;
    const auto length = static_cast<long long>(data.size());
    // Rounded up, so 92160 bytes are 360 sectors and one byte more makes 361. The cap keeps the
    // cast within an int.
    const int fileSectors = static_cast<int>(std::min<long long>((length + kSector - 1) / kSector, 0x7FFFFFFF));
    // The directory's size holds unless the user trusts the file's; a file too short to have a
    // directory counts as 0 sectors.
    int k = disk;
    if (disk != fileSectors) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "File size (%lli. bytes) does not match size in disk directory (%i. sectors). Trust file size?",
                      length, disk);
        const PromptAnswer a = Ask(text, PromptButtons::YesNoCancel);
        if (a == PromptAnswer::Cancel) return 0;
        if (a == PromptAnswer::Yes) k = fileSectors;
    }
    char text[96];
    if (sectors < k) {
        std::snprintf(text, sizeof text, "Disk is bigger than drive (%i. sectors) and will be truncated.", k);
        if (Ask(text, PromptButtons::OkCancel) == PromptAnswer::Cancel) return 0;
        // Limits the copy to the drive's own size, so that it does not run on into the drive
        // above.
        k = sectors;
    } else if (k < sectors) {
        std::snprintf(text, sizeof text, "Disk is smaller than drive (%i. sectors).", k);
        if (Ask(text, PromptButtons::OkCancel) == PromptAnswer::Cancel) return 0;
    }
    // When the disk is smaller than the drive, the drive's remaining pages keep their old
    // contents.
    const int pages = (k + 7) / 8;
    for (int i = 0; i < pages; ++i) {
        // A page the file fills only in part is filled up with zeros.
        Bytes page(kPageBytes, 0);
        const std::size_t from = static_cast<std::size_t>(i) * kPageBytes;
        // If the directory claims more than the file holds, pages past the file's end are written
        // as zeros.
        if (from < data.size())
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(from), std::min<std::size_t>(kPageBytes, data.size() - from),
                        page.begin());
        // Unlike Export, which reads from one system, this writes the page to both when both are
        // selected.
        if (SimulationSelected()) Card().WritePage(page, first + i);
        if (RemoteSelected()) Remote().WriteBlock(page, 0, kWindow, kPageBytes, kDevice, first + i);
    }
    // Reads the imported disk's name and size back from the card into the drive's row.
    Refresh();
    return 1;
}
