/*
 * Emulates a NAND flash card whose contents live in a file on the PC. WritePort splits register
 * writes into commands, address bytes and data, and m_state, set by the commands, decides what an
 * address byte or a port read then means. Address bytes build m_position for reads and a pending
 * row per district, which Program and Erase carry out on the file through ReadBytes and
 * WriteBytes. Both leave the chip busy until Tick has counted the time down. Opening a card sets
 * the header size, length and geometry from which the offsets are worked out.
 */
#include "kelvo/target/SmartMediaChip.h"

#include "kelvo/target/UsbsmCard.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

namespace {

constexpr int kHeader = 16;
// Busy times in nanoseconds: 0.2 ms for a program, 2 ms for an erase. Tick counts them down.
constexpr std::int32_t kProgramNs = 200000;
constexpr std::int32_t kEraseNs = 2000000;

// One row per card size, largest first, because ChooseGeometry takes the first row that fits.
// atLeast is compared with the whole file length, spare areas and header included: 32768 pages
// give 32768 * 528 + 16 = 17301520 bytes, which passes 0x1000000 but not 0x2000000.
struct Geometry {
    std::uint32_t atLeast;
    std::uint32_t chipId;
    std::uint16_t extendedId;
    int addressCycles;
    int pagesPerBlock;
    int flags;
};

const Geometry kGeometries[] = {
    {0x8000000, 0xC0A578EC, 0x21, 4, 32, 0x03}, {0x4000000, 0x000076EC, 0x20, 4, 32, 0x03},
    {0x2000000, 0x000075EC, 0, 3, 32, 0},       {0x1000000, 0xC0A573EC, 0, 3, 32, 0},
    {0x800000, 0x0000E6EC, 0, 3, 16, 0},        {0x400000, 0x0000E3EC, 0, 3, 16, 0},
    {0x200000, 0x0000EAEC, 0, 3, 16, 0},        {0x100000, 0x0000E8EC, 0, 3, 16, 0},
    {0, 0, 0, 3, 16, 0},
};

}  // namespace

CSmartMediaChip::CSmartMediaChip() { CSmartMediaChip::Reset(3); }

CSmartMediaChip::~CSmartMediaChip() { CloseCard(); }

// Drops the window along with the file, or bytes of the old card would answer reads of the next
// one. The name and length stay, so callers that want no card recorded clear them themselves.
void CSmartMediaChip::CloseCard() {
    m_cache.clear();
    if (m_open) m_file.close();
    m_file.clear();
    m_open = false;
}

// Returns false when the file ends before offset + n. A read served from the window then leaves
// the buffer untouched, which Open relies on for very short files.
bool CSmartMediaChip::ReadBytes(std::uint64_t offset, std::uint8_t* bytes, std::size_t n) {
    if (!m_open) return false;
    // Nothing to move (a program command with no data before it): bytes may be no buffer.
    if (n == 0) return true;
    // Reads come from a window of the file kept in memory; the chip's own writes go to the
    // file at once and into the window, so it always shows the file.
    constexpr std::uint64_t kWindow = 4096;
    if (offset < m_cacheStart || offset + n > m_cacheStart + m_cache.size()) {
        if (n > kWindow) {
            m_file.seekg(static_cast<std::streamoff>(offset));
            m_file.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(n));
            const bool whole = m_file.gcount() == static_cast<std::streamsize>(n);
            // Reading into the end of the file sets the stream's fail bits, and later seeks and
            // writes would fail if they stayed set.
            m_file.clear();
            return whole;
        }
        // The window starts on a 4096-byte boundary and is two such units long, so a read of up to
        // 4096 bytes fits wherever it starts: offset 5000 with 528 bytes loads 4096 to 12287.
        m_cacheStart = offset & ~(kWindow - 1);
        m_cache.resize(2 * kWindow);
        m_file.seekg(static_cast<std::streamoff>(m_cacheStart));
        m_file.read(reinterpret_cast<char*>(m_cache.data()), static_cast<std::streamsize>(m_cache.size()));
        // Near the end of the file the window shrinks to what was really read, so the check below
        // can tell a short read.
        m_cache.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, m_file.gcount())));
        m_file.clear();
        if (offset + n > m_cacheStart + m_cache.size()) return false;
    }
    std::memcpy(bytes, m_cache.data() + (offset - m_cacheStart), n);
    return true;
}

bool CSmartMediaChip::WriteBytes(std::uint64_t offset, const std::uint8_t* bytes, std::size_t n) {
    if (!m_open) return false;
    if (n == 0) return true;
    m_file.seekp(static_cast<std::streamoff>(offset));
    m_file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    m_file.flush();
    const bool ok = static_cast<bool>(m_file);
    m_file.clear();
    // The window takes what it holds of the bytes written.
    const std::uint64_t from = std::max(offset, m_cacheStart);
    // Only the overlap is copied: with a window of 4096 to 12287, a write of 528 bytes at 12000
    // updates 288 of them. An empty window gives no overlap at all.
    const std::uint64_t to = std::min(offset + n, m_cacheStart + m_cache.size());
    if (ok && from < to) std::memcpy(m_cache.data() + (from - m_cacheStart), bytes + (from - offset), to - from);
    // After a failed write it is unknown what reached the file, so the window is dropped and the
    // next read loads it again.
    if (!ok) m_cache.clear();
    return ok;
}

void CSmartMediaChip::ClearPending() {
    // Row 0 is a valid row, so -1 marks a district with nothing waiting.
    for (std::int32_t& p : m_pending) p = -1;
}

// Resets the command logic whatever the kind; the card file and its geometry are kept. State 0
// with the position at page 0 means that data can be read at once, without a command or an
// address.
void CSmartMediaChip::Reset(int) {
    SettleOwner(m_owner);
    m_state = 0;
    m_column = 0;
    m_row = 0;
    m_columnBase = 0;
    m_addressCount = 0;
    m_byteCount = 0;
    m_busyNs = 0;
    m_position = static_cast<std::uint32_t>(m_headerSize);
    ClearPending();
    m_status = 0xC0;
}

int CSmartMediaChip::Tick(int, std::int64_t elapsedNs) {
    // The subtraction is done in 64 bits and held at -1, so a long elapsed time cannot overflow
    // the 32-bit counter. With 200000 ns to go, a tick of 150000 leaves 50000, and a second one
    // ends the operation.
    m_busyNs = static_cast<std::int32_t>(std::max<std::int64_t>(m_busyNs - elapsedNs, -1));
    if (m_busyNs > 0) return 0;
    m_busyNs = 0;
    // Bit 0x40 is the ready bit that Program and Erase take down; until it is back, Command
    // ignores most commands.
    m_status = 0xC0;
    return 0;
}

// --- the register window ---------------------------------------------------------

int CSmartMediaChip::ReadPort(int address, std::uint16_t& value, int*) {
    SettleOwner(m_owner);
    if (!m_present || (address & 0xE) != 0) return -1;
    value = 0;
    std::uint8_t byte = 0;
    switch (m_state) {
    case 0x00:
    case 0x01:
    case 0x50: {
        // Pages lie back to back in the file, so a read in state 0x00 or 0x01 runs on through the
        // spare area into the next page without a new address.
        if (!Inside(m_position) || !ReadBytes(m_position, &byte, 1)) return -1;
        value = static_cast<std::uint16_t>(byte << 8);
        ++m_position;
        if (m_state == 0x50 && ++m_byteCount >= std::max(1, m_pageSize / 32)) {
            // On to the first spare byte of the next page.
            m_byteCount = 0;
            const std::uint32_t full = static_cast<std::uint32_t>(std::max(1, FullPage()));
            // The position already stands past the byte just read, hence the - 1. With 512-byte
            // pages and a 16-byte header, the last spare byte of page 0 is at 543 and the position
            // is 544; (544 - 1 - 16) / 528 is page 0, and the next spare area starts at 16 + 528 +
            // 512 = 1056.
            const std::uint32_t page = (m_position - 1 - static_cast<std::uint32_t>(m_headerSize)) / full;
            m_position = static_cast<std::uint32_t>(m_headerSize) + (page + 1) * full + static_cast<std::uint32_t>(m_pageSize);
        }
        return 1;
    }
    case 0x70: value = static_cast<std::uint16_t>((m_status & 0xC1) << 8); return 1;
    case 0x71: value = static_cast<std::uint16_t>((m_status & 0xDF) << 8); return 1;
    case 0x90: {
        // The ID comes out lowest byte first and repeats after four reads: 0x000076EC gives EC,
        // 76, 00, 00. An address byte of 1 after the command starts it at the second byte.
        const int index = m_column & 3;
        value = static_cast<std::uint16_t>(((m_chipId >> (8 * index)) & 0xFF) << 8);
        ++m_column;
        return 1;
    }
    case 0x91: value = static_cast<std::uint16_t>((m_extendedId & 0xFF) << 8); return 1;
    default: return -1;
    }
}

int CSmartMediaChip::WritePort(int address, std::uint16_t value, int*) {
    SettleOwner(m_owner);
    if (!m_present) return -1;
    const int b = value >> 8;
    // Commands and addresses count as delivered even when the chip ignores them; data is refused
    // outside the data input state.
    switch ((address >> 1) & 3) {
    case 0: return Data(b);
    case 1: Address(b); return 1;
    case 2: Command(b); return 1;
    default: return -1;
    }
}

void CSmartMediaChip::Command(int b) {
    // While an operation runs only reset and the status reads are taken.
    if (!(m_status & 0x40) && b != 0xFF && b != 0x70 && b != 0x71) return;
    // Data input ends with a program command (or the "more to come" >11) at any count,
    // so that a short page can be programmed; everything else but reset waits.
    if (m_state == 0x80 && b != 0xFF && b != 0x10 && b != 0x11 && b != 0x15) return;
    // The state changes before the command is carried out, because Reset, called for 0xFF, must
    // have the last word and leave state 0.
    m_state = b;
    switch (b) {
    case 0x00:
    case 0x01:
    case 0x50:
        // The base outlasts the read command: a later 0x80 leaves it alone, and Address adds it to
        // the column. So 0x50 followed by 0x80 programs the spare area, until 0x00 sets the base
        // back to 0.
        if (b == 0x00) m_columnBase = 0;
        else if (b == 0x01 && m_pageSize > 256) m_columnBase = 256;
        else if (b == 0x50) m_columnBase = m_pageSize;
        m_addressCount = 0;
        m_byteCount = 0;
        ClearPending();
        break;
    case 0x10:
        // Clears the low status bits before a new operation; 0x15 leaves them as they are.
        m_status &= 0xC0;
        Program();
        break;
    case 0x15: Program(); break;
    case 0x60:
        // An erase address has no column byte, so counting starts at 1 and the first byte is taken
        // as the low row byte.
        m_addressCount = 1;
        m_column = 0;
        break;
    case 0x70:
    case 0x71: ClearPending(); break;
    // The pending rows are kept on purpose: pages loaded earlier and closed with 0x11 wait in
    // their districts until one program command writes them together.
    case 0x80:
        m_byteCount = 0;
        m_addressCount = 0;
        m_column = 0;
        m_row = 0;
        break;
    case 0x90:
    case 0x91:
        m_column = 0;
        ClearPending();
        break;
    case 0xD0: Erase(); break;
    case 0xFF: Reset(0); break;
    default: break;
    }
}

void CSmartMediaChip::Address(int b) {
    switch (m_state) {
    case 0x00: case 0x01: case 0x60: case 0x80: break;
    case 0x50: b &= m_pageSize <= 256 ? 7 : 15; break;
    case 0x90: case 0x91: b &= 1; break;
    default: return;
    }
    // A card with three address cycles still accepts a fourth byte. A fifth finds the count at 4,
    // resets the chip and is taken as the column of a new read address.
    if (m_addressCount > m_addressCycles && m_addressCycles == 3) Reset(0);
    // Taken from the row before this byte is added. That is enough from the third byte on, as the
    // district bits (5 and 6, or 4 and 5 with 16-page blocks) all lie in the low row byte.
    const int district = District(m_row);
    if (m_addressCount == 0) {
        m_row = 0;
        m_column = m_columnBase + b;
    } else if (m_addressCount == 1) {
        m_row = static_cast<std::uint32_t>(b);
    } else {
        m_row |= static_cast<std::uint32_t>(b) << ((8 * (m_addressCount - 1)) % 32);
        // Written again for each further row byte, so the last one leaves the full row. Bytes 0x25
        // and 0x01 give row 0x0125 = 293 and, with 32 pages per block, district (293 >> 5) & 3 =
        // 1.
        m_pending[district] = static_cast<std::int32_t>(m_row);
    }
    ++m_addressCount;
    m_position = static_cast<std::uint32_t>(m_headerSize) + m_row * static_cast<std::uint32_t>(FullPage()) +
                 static_cast<std::uint32_t>(m_column);
}

int CSmartMediaChip::Data(int b) {
    if (m_state != 0x80) return -1;
    std::vector<std::uint8_t>& buffer = m_pageBuffer[District(m_row)];
    // The first byte after 0x80 discards the district's previous page; buffers of other districts
    // may still wait for the program command.
    if (m_byteCount == 0) buffer.clear();
    buffer.push_back(static_cast<std::uint8_t>(b));
    ++m_byteCount;
    // A full page closes data input by itself: further bytes are refused, and Command takes any
    // command again.
    if (static_cast<int>(buffer.size()) >= FullPage()) m_state = 0x11;
    return 1;
}

// Writes the waiting page of each district that has a pending row. The column is shared, so the
// last one addressed applies to them all.
void CSmartMediaChip::Program() {
    const std::uint64_t full = static_cast<std::uint64_t>(FullPage());
    for (int d = 0; d < 4; ++d) {
        if (m_pending[d] < 0) continue;
        const std::vector<std::uint8_t>& buffer = m_pageBuffer[d];
        const std::uint64_t pageStart = static_cast<std::uint64_t>(m_headerSize) + static_cast<std::uint64_t>(m_pending[d]) * full;
        const std::uint64_t offset = pageStart + static_cast<std::uint64_t>(m_column);
        if (!Inside(offset)) continue;
        // A program stops at the end of its page (and of the card file).
        const std::uint64_t end = std::min<std::uint64_t>(pageStart + full, m_cardLength);
        // With the column at 512, at most 16 of the page's 528 bytes are left, however many are in
        // the buffer.
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({buffer.size(), full, end > offset ? end - offset : 0}));
        std::vector<std::uint8_t> bytes(n);
        ReadBytes(offset, bytes.data(), n);
        // Programming flash can only turn ones into zeros, so old and new bytes are combined: 0xF0
        // programmed with 0x3C becomes 0x30. Only Erase brings ones back.
        for (std::size_t i = 0; i < n; ++i) bytes[i] &= buffer[i];
        WriteBytes(offset, bytes.data(), n);
        // Set, not added up: several districts programmed together take the time of one.
        m_busyNs = kProgramNs;
        m_status &= static_cast<std::uint16_t>(~0x40);
    }
    ClearPending();
}

// Fills one block from each pending row with 0xFF, 32 * 528 = 16896 bytes on a card with 32 pages
// per block. The Inside check must come before the length is worked out, as the subtraction would
// wrap for a row beyond the card.
void CSmartMediaChip::Erase() {
    m_status &= 0xC0;
    const std::uint64_t full = static_cast<std::uint64_t>(FullPage());
    for (int d = 0; d < 4; ++d) {
        if (m_pending[d] < 0) continue;
        const std::uint64_t offset = static_cast<std::uint64_t>(m_headerSize) + static_cast<std::uint64_t>(m_pending[d]) * full;
        if (!Inside(offset)) continue;
        // A card is whole pages, not whole blocks: the erase ends at the card's end.
        const std::uint64_t n = std::min<std::uint64_t>(full * static_cast<std::uint64_t>(std::max(0, m_pagesPerBlock)),
                                                        m_cardLength - offset);
        const std::vector<std::uint8_t> ones(static_cast<std::size_t>(n), 0xFF);
        WriteBytes(offset, ones.data(), ones.size());
        m_busyNs = kEraseNs;
        m_status &= static_cast<std::uint16_t>(~0x40);
    }
    ClearPending();
}

// --- the card file -----------------------------------------------------------------

void CSmartMediaChip::ChooseGeometry() {
    for (const Geometry& g : kGeometries) {
        if (m_cardLength < g.atLeast) continue;
        m_chipId = g.chipId;
        m_extendedId = g.extendedId;
        m_addressCycles = g.addressCycles;
        m_pagesPerBlock = g.pagesPerBlock;
        // Added to the flags, so the 0x40 mark of a card without a header survives. The last row
        // asks for length 0, so some row always matches.
        m_flags |= g.flags;
        break;
    }
    m_pageSize = 512;
}

int CSmartMediaChip::WriteHeader() {
    if (!m_open) return 0;
    m_position = 0;
    // A card without its 16-byte header keeps its first page.
    if ((m_flags & 0x40) || m_headerSize != kHeader) return 0;
    // The layout must match what Open reads back, with the ID fields high byte first. The page
    // size is kept in units of 256, so 512 is stored as 2.
    const std::uint8_t header[kHeader] = {
        'S', 'M', static_cast<std::uint8_t>(m_flags), static_cast<std::uint8_t>(m_addressCycles),
        static_cast<std::uint8_t>(m_pageSize / 256), static_cast<std::uint8_t>(m_pagesPerBlock),
        static_cast<std::uint8_t>(m_chipId >> 24), static_cast<std::uint8_t>(m_chipId >> 16),
        static_cast<std::uint8_t>(m_chipId >> 8), static_cast<std::uint8_t>(m_chipId),
        static_cast<std::uint8_t>(m_extendedId >> 8), static_cast<std::uint8_t>(m_extendedId), 0, 0, 0, 0};
    return WriteBytes(0, header, kHeader) ? 1 : 0;
}

int CSmartMediaChip::Format() {
    if (!m_open) return 0;
    // A card without a header gets none (WriteHeader's 0 is no failure there); any write the
    // file refuses (a full disk) leaves the card unformatted, and the result says so.
    const bool hasHeader = !(m_flags & 0x40) && m_headerSize == kHeader;
    if (!WriteHeader() && hasHeader) return 0;
    // The 16 header bytes are less than a page and vanish in the division: 1072 / 528 gives 2
    // pages.
    const std::uint32_t pages = m_cardLength / 528;
    std::vector<std::uint8_t> chunk;
    const std::uint32_t perChunk = 64;
    for (std::uint32_t p = 0; p < pages; p += perChunk) {
        const std::uint32_t n = std::min(perChunk, pages - p);
        chunk.assign(static_cast<std::size_t>(n) * 528, 0xFF);
        if (!WriteBytes(static_cast<std::uint64_t>(m_headerSize) + static_cast<std::uint64_t>(p) * 528, chunk.data(),
                        chunk.size()))
            return 0;
    }
    return 1;
}

int CSmartMediaChip::OpenImage(const std::string& fileName, std::int64_t size) { return Open(fileName, size, true); }

int CSmartMediaChip::Open(const std::string& fileName, std::int64_t size, bool ask) {
    SettleOwner(m_owner);
    if (fileName.empty()) return 0;
    // The old card goes first, so any failure below leaves the slot without an open card.
    CloseCard();
    m_fileName = fileName;
    m_cardLength = 0;
    const std::filesystem::path path = plat::ResolveIn(m_images[0].Folder(), fileName);
    if (!OpenKeep(path, m_file)) {
        m_file.clear();
        CannotOpenFile(fileName);
        return 0;
    }
    m_open = true;
    std::error_code ec;
    const std::uint64_t length = std::filesystem::file_size(path, ec);
    if (ec || length == 0) {
        if (size <= 0) {
            plat::Prompt().Tell("File does not exist. To create it, first specify its size.", {}, plat::PromptIcon::Warning);
            CloseCard();
            return 0;
        }
        // The size is rounded up to whole pages: 1000 bytes give 2 pages and a file of 2 * 528 +
        // 16 = 1072 bytes. The limit is checked in 64 bits, before the length is narrowed to 32.
        const std::uint64_t pages = (static_cast<std::uint64_t>(size) + 527) / 528;
        const std::uint64_t cardLength = pages * 528 + kHeader;
        if (cardLength > kMaxCardLength) {
            CloseCard();
            TooLarge(fileName, cardLength);
            return 0;
        }
        if (ask && plat::Prompt().Ask("File does not exist. Do you wish to create it?", {}, plat::PromptButtons::YesNo,
                                      plat::PromptIcon::Question) != plat::PromptAnswer::Yes) {
            CloseCard();
            return 0;
        }
        // Set before Format, because WriteHeader consults both and would skip the header if the
        // previous card had none.
        m_headerSize = kHeader;
        m_flags = 0;
        m_cardLength = static_cast<std::uint32_t>(cardLength);
        std::filesystem::resize_file(path, m_cardLength, ec);
        bool made = !ec && Format();
        if (made) {
            // Format wrote the header with the geometry of the card before; it is chosen from the
            // new length here and the header written again.
            ChooseGeometry();
            made = WriteHeader() == 1;
        }
        if (!made) {
            // The file would not take the card's length or its erased pages (a full disk, a
            // size limit): no half-made card is loaded, and the file is left empty, as it was.
            CloseCard();
            std::filesystem::resize_file(path, 0, ec);
            m_cardLength = 0;
            CannotOpenFile(fileName);
            return 0;
        }
        m_writeProtected = 0;
        Reset(0);
        return 1;
    }
    m_cardLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0xFFFFFFFFull));
    // Zeroed first: a file under 16 bytes makes the read fail without filling it, and the card is
    // then treated as one without a header.
    std::uint8_t header[kHeader] = {};
    ReadBytes(0, header, kHeader);
    if (m_cardLength < 2 || header[0] != 'S' || header[1] != 'M') {
        plat::Prompt().Tell("This file does not comprise a SmartMedia header.", {}, plat::PromptIcon::Warning);
        m_headerSize = 0;
        m_flags = 0x40;
        ChooseGeometry();
    } else {
        // A card with a header brings its own geometry, and the size table is not used.
        m_flags = header[2];
        m_addressCycles = header[3];
        m_pageSize = header[4] * 256;
        m_pagesPerBlock = header[5];
        m_chipId = static_cast<std::uint32_t>(header[6]) << 24 | static_cast<std::uint32_t>(header[7]) << 16 |
                   static_cast<std::uint32_t>(header[8]) << 8 | header[9];
        m_extendedId = static_cast<std::uint16_t>(header[10] << 8 | header[11]);
        m_headerSize = kHeader;
    }
    m_writeProtected = (m_flags & 0x80) ? 1 : 0;
    // Comes after the header size is known, as the read position starts just behind the header.
    Reset(0);
    return 1;
}

// --- record --------------------------------------------------------------------------

int CSmartMediaChip::OpenFromRecord(const std::string& fileName, std::int64_t size) {
    if (fileName.empty()) return 0;
    // A card file of the user's is read at the length it has.  One that a workspace would
    // have made (missing or empty) is made only after a question with its name and size,
    // and only as large as a header can describe; a "No" makes no file.
    const std::filesystem::path path = plat::ResolveIn(m_images[0].Folder(), fileName);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    const std::uintmax_t length = exists ? std::filesystem::file_size(path, ec) : 0;
    if (exists && (ec || length > 0)) return Open(fileName, size, true);
    if (size <= 0) {
        if (exists) return Open(fileName, size, true);
        // A card the record never had made: the page's own word, and no empty file made by a load.
        plat::Prompt().Tell("File does not exist. To create it, first specify its size.", {}, plat::PromptIcon::Warning);
        return 0;
    }
    // The same rounding as in Open, so the question names the exact length of the file that will
    // be made.
    const std::uint64_t cardLength = (static_cast<std::uint64_t>(size) + 527) / 528 * 528 + kHeader;
    if (cardLength > kMaxCardLength) {
        TooLarge(fileName, cardLength);
        return 0;
    }
    const std::string question = "File " + fileName + " does not exist. Do you wish to create it as a SmartMedia card of " +
                                 std::to_string(cardLength) + " bytes?";
    if (plat::Prompt().Ask(question, {}, plat::PromptButtons::YesNo, plat::PromptIcon::Question) !=
        plat::PromptAnswer::Yes)
        return 0;
    const int opened = Open(fileName, size, false);
    // A card the disk would not take leaves no file the record made.
    if (!opened && !exists) std::filesystem::remove(path, ec);
    return opened;
}

void CSmartMediaChip::TooLarge(const std::string& fileName, std::uint64_t cardLength) {
    plat::Prompt().Tell("Cannot open file " + fileName + ": a SmartMedia card of " + std::to_string(cardLength) +
                            " bytes is larger than its header can describe (at most " +
                            std::to_string(kMaxCardLength) + " bytes, 128 MB of data).",
                        {}, plat::PromptIcon::Error);
}

// Only reads, in the order Serialize stores, and changes nothing in the chip.
CSmartMediaChip::Record CSmartMediaChip::LoadRecord(plat::CArchive& ar) const {
    Record r;
    r.card = LoadCard(ar);
    r.present = ar.ReadValue<std::int32_t>();
    r.fileName = ar.ReadString();
    r.length = ar.ReadValue<std::uint32_t>();
    return r;
}

void CSmartMediaChip::ApplyRecord(const Record& r) {
    ApplyCard(r.card);
    m_present = r.present;
    m_fileName = r.fileName;
    m_cardLength = r.length;
    // The record keeps the card file's length, header included, while a card file made
    // anew is given a data size: a card whose file went missing is made again at the
    // length the record keeps, not a page longer at every load.
    const std::uint32_t header = kHeader;
    // A stored length of 1072 asks for 1056 bytes, again 2 pages; passing 1072 itself would make
    // 3.
    const std::int64_t size = r.length > header ? r.length - header : r.length;
    if (!m_present || !OpenFromRecord(r.fileName, size)) {
        // OpenFromRecord can give up before Open has closed the previous card, so it is closed
        // here. Clearing the name and length makes the next save record no card.
        CloseCard();
        m_fileName.clear();
        m_cardLength = 0;
    }
}

void CSmartMediaChip::Serialize(plat::CArchive& ar, int apply) {
    SettleOwner(m_owner);
    if (ar.IsStoring()) {
        StoreCard(ar);
        ar.WriteValue<std::int32_t>(m_present);
        ar.WriteString(m_fileName);
        ar.WriteValue<std::uint32_t>(m_cardLength);
        return;
    }
    const Record r = LoadRecord(ar);
    // The record is read even when it is not to be applied, which moves the archive past it; a
    // failed read leaves the chip as it was.
    if (apply && !ar.Failed()) ApplyRecord(r);
}
