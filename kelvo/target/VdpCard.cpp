/*
 * Serves the console's accesses at >8800 to >8FFE and turns the resulting video memory and
 * registers into one colour index per pixel. WritePort sets the address, a register or a memory
 * byte and marks the screen as changed where the picture may differ; RenderScreen clears that
 * mark, copies video memory and hands the copy to the renderer of the current mode, then to the
 * sprites. The status byte is shared: FrameEnds sets its frame flag, RenderSprites its sprite
 * bits, and a status read in ReadPort clears the flags and the interrupt. The address toggle ties
 * the two bytes of an address-port write together, and every other port access resets it.
 */
#include "kelvo/target/VdpCard.h"

#include <algorithm>
#include <cstring>

#include "platform/Archive.h"

namespace {

// Entries are written red first here, while m_palettes holds blue first; the constructor swaps
// them.
struct PaletteEntry {
    std::uint8_t red, green, blue, level;
};

// The TMS9918A's colours, and the brightness a monochrome monitor shows for each.
constexpr PaletteEntry kDefaultPalette[16] = {
    {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}, {0x48, 0x9C, 0x08, 0x87},
    {0x70, 0xBF, 0x88, 0xAB}, {0x28, 0x3C, 0x8A, 0x66}, {0x50, 0x6C, 0xCF, 0x87},
    {0xD0, 0x48, 0x00, 0x78}, {0x00, 0xCC, 0xFF, 0xBA}, {0xD0, 0x58, 0x28, 0x87},
    {0xFF, 0xA0, 0x40, 0xAB}, {0xFC, 0xF0, 0x50, 0xBA}, {0xFF, 0xFF, 0x80, 0xCC},
    {0x00, 0x80, 0x00, 0x78}, {0xCD, 0x58, 0xCD, 0x87}, {0xE0, 0xE0, 0xE0, 0xCC},
    {0xFF, 0xFF, 0xFF, 0xFF},
};

// kM3 is a bit of register 0 and the others are bits of register 1, which is why kM3 and
// kLargeSprites can share the value 0x02.
constexpr std::uint8_t kDisplayOn = 0x40, kFrameInterrupt = 0x20, kM1 = 0x10, kM2 = 0x08,
                       kLargeSprites = 0x02, kMagnified = 0x01, kM3 = 0x02;
// This value in a sprite's first attribute byte ends the list: neither that sprite nor the ones
// after it are looked at.
constexpr int kSpriteEnd = 0xD0;

}  // namespace

// Entry 2 shows the three layouts: colour gets 08 9C 48, grey 87 87 87 and green 00 87 00. The
// bytes not written here, the fourth of each entry among them, stay 0 from the member initialiser.
CVdpCard::CVdpCard() {
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = kDefaultPalette[i];
        std::uint8_t* colour = &m_palettes[0][i * 4];
        colour[0] = e.blue;
        colour[1] = e.green;
        colour[2] = e.red;
        std::uint8_t* grey = &m_palettes[1][i * 4];
        grey[0] = grey[1] = grey[2] = e.level;
        m_palettes[2][i * 4 + 1] = e.level;
    }
    m_frameRate = 60;
    m_reserved = 0;
    // Any kind other than 0 clears the registers. The class is named because a virtual call in a
    // constructor does not reach a derived class.
    CVdpCard::Reset(2);
}

// The division drops the remainder: 60 gives 16,666,666 ns and 50 gives 20,000,000 ns. The result
// is at least 1, so callers may divide by it.
std::uint64_t CVdpCard::FramePeriod() const {
    // A damaged workspace or a page could leave a rate that cannot divide a second, or one
    // so high that the period would be 0 and the frame logic would divide by it.
    std::int32_t rate = m_frameRate > 0 && m_frameRate <= 1000000000 ? m_frameRate.Value() : 60;
    return 1000000000ull / static_cast<std::uint64_t>(rate);
}

// Kind 0 leaves everything as it is. The other kinds return the ports, the registers and the frame
// clock to their start values; video memory, palettes and frame rate are kept.
void CVdpCard::Reset(int kind) {
    if (kind == 0) return;
    m_address = 0;
    m_addressToggle = 1;
    m_status = 0;
    m_regs.fill(0);
    m_interruptPending = 0;
    m_frameTime = 0;
}

int CVdpCard::Decode(int address, int) {
    return m_switchedOn >= 1 && address >= 0x8800 && address < 0x8FFF;
}

// The address wraps to 14 bits before the size check, so with an 8 KB image >6000 becomes >2000
// and reads as 0.
std::uint8_t CVdpCard::Peek(std::uint32_t address) const {
    const CChip& ram = m_images[0];
    address &= 0x3FFF;
    if (address >= ram.m_size || address >= ram.Length()) return 0;
    return ram.Bytes()[address];
}

void CVdpCard::Poke(std::uint32_t address, std::uint8_t value) {
    CChip& ram = m_images[0];
    address &= 0x3FFF;
    if (address >= ram.m_size || address >= ram.Length()) return;
    ram.Bytes()[address] = value;
}

// The result is always a full 16 KB, zero past the end of the image, so the renderers can index it
// with a 14-bit address and need no size check of their own.
void CVdpCard::CopyVideoMemory(std::array<std::uint8_t, kMemorySize>& vram) const {
    const CChip& ram = m_images[0];
    std::size_t n = std::min<std::size_t>({kMemorySize, ram.m_size, ram.Length()});
    std::fill(vram.begin(), vram.end(), 0);
    if (n) std::memcpy(vram.data(), ram.Bytes(), n);
}

// Address bit >0400 marks the write side, which is refused here, and bit >0002 selects status over
// data. The byte is returned in the high half of the word.
int CVdpCard::ReadPort(int address, std::uint16_t& value, int*) {
    if (!Decode(address, -1) || (address & 0x0400)) return 0;
    if (address & 0x0002) {
        value = static_cast<std::uint16_t>(m_status << 8);
        // The frame, fifth-sprite and coincidence flags go once they have been reported; the
        // sprite number in the low five bits stays.
        m_status &= kFifthNumber;
        m_interruptPending = 0;
        m_addressToggle = 1;
        m_frameTime %= FramePeriod();
    } else {
        m_address &= 0x3FFF;
        value = static_cast<std::uint16_t>(Peek(m_address) << 8);
        // A data access between the two bytes of an address abandons the first: the next
        // address-port write counts as a first byte again.
        m_addressToggle = 1;
        m_address = (m_address + 1) & 0x3FFF;
    }
    return 1;
}

// The access time is only ever raised, so a longer time already set by the caller stands. The data
// byte is taken from the high half of the word.
int CVdpCard::WritePort(int address, std::uint16_t value, int* accessTime) {
    if (!Decode(address, -1) || !(address & 0x0400)) return 0;
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    std::uint8_t b = static_cast<std::uint8_t>(value >> 8);
    if (address & 0x0002) {
        // The first byte is only latched; nothing takes effect until the second. Bytes >00, >60
        // set the address to >2000, and >F0, >87 put >F0 into register 7.
        if (m_addressToggle) {
            m_latch = b;
            m_addressToggle = 0;
            return 1;
        }
        m_addressToggle = 1;
        if (b & 0x80) {
            // Three bits select the register, so >8F also reaches register 7 and the index cannot
            // leave the array.
            m_regs[b & 7] = m_latch;
            m_screenChanged = 1;
        } else {
            // The read-ahead bit >40 is ignored: nothing is fetched before the next read.
            m_address = static_cast<std::uint16_t>(((b & 0x3F) << 8) | m_latch);
        }
    } else {
        Poke(m_address, b);
        m_addressToggle = 1;
        m_screenChanged = 1;
        m_address = (m_address + 1) & 0x3FFF;
    }
    return 1;
}

// The frame flag is set whether or not interrupts are enabled; register 1 decides only about the
// interrupt, which then stays pending until a status read or a reset. However many periods have
// passed, they count as one frame end: at 60 Hz, 40,000,000 ns leave 6,666,668.
void CVdpCard::FrameEnds(std::uint64_t period) {
    m_status |= kFrame;
    if (m_regs[1] & kFrameInterrupt) m_interruptPending = 1;
    m_frameTime %= period;
}

// Only space 1 is video memory. The start wraps into 16 KB and the count is capped at 16 KB; a
// range running over the end is left to the image's own ReadBlock.
int CVdpCard::ReadBlock(ByteString& out, int space, int address, int count, int) {
    if (space != 1 || count <= 0) return 0;
    return m_images[0].ReadBlock(out, address & 0x3FFF, std::min<int>(count, kMemorySize));
}

int CVdpCard::WriteBlock(const ByteString& data, int space, int address, int count, int) {
    if (space != 1 || count <= 0) return 0;
    // The count is also held to the data supplied, so a short string is not read past its end.
    count = std::min<int>({count, static_cast<int>(kMemorySize), static_cast<int>(data.size())});
    return m_images[0].WriteBlock(data, address & 0x3FFF, count);
}

// Loading must read the fields in exactly the order they are stored. With apply 0 the record is
// still read to its end, which leaves the archive at the next item, but the card is unchanged.
void CVdpCard::Serialize(plat::CArchive& ar, int apply) {
    if (ar.IsStoring()) {
        StoreCard(ar);
        ar.WriteValue<std::int32_t>(m_frameRate);
        ar.WriteValue<std::uint32_t>(m_reserved);
        for (const auto& palette : m_palettes) ar.Write(palette.data(), palette.size());
        return;
    }
    // The whole record is read before any of it is taken: a record cut short in the VDP's
    // own tail must not leave the card part (its image file among it) applied.
    const CardRecord record = LoadCard(ar);
    std::int32_t rate = ar.ReadValue<std::int32_t>();
    std::uint32_t reserved = ar.ReadValue<std::uint32_t>();
    std::array<std::array<std::uint8_t, 64>, 3> palettes{};
    for (auto& palette : palettes) ar.Read(palette.data(), palette.size());
    if (!apply || ar.Failed()) return;
    ApplyCard(record);
    // Only 50 and 60 are offered; any other rate in a record is damage, not a choice.
    if (rate > 0 && rate <= 1000000000) m_frameRate = rate;
    m_reserved = reserved;
    m_palettes = palettes;
}

// Rendering --------------------------------------------------------------------------------

void CVdpCard::DrawCell(int col, int row, std::uint8_t pattern, std::uint8_t line,
                        std::uint8_t colour) {
    // The high half of the colour byte is for set bits, the low half for clear ones. Index 0 is
    // stored as 0; the backdrop colour is not put in its place here.
    std::uint8_t fg = colour >> 4, bg = colour & 0x0F;
    std::uint8_t* p = &m_pixels[(row * 8 + line) * 256 + col * 8];
    for (int bit = 0; bit < 8; ++bit) p[bit] = (pattern & (0x80 >> bit)) ? fg : bg;
}

void CVdpCard::RenderGraphics(const std::uint8_t* vram) {
    int names = (m_regs[2] & 0x0F) * 0x400;
    int colours = m_regs[3] * 0x40;
    int patterns = (m_regs[4] & 0x07) * 0x800;
    for (int pos = 0; pos < 768; ++pos) {
        std::uint8_t name = vram[(names + pos) & 0x3FFF];
        // One colour byte serves eight consecutive characters: names 64 to 71 all use byte 8 of
        // the table.
        std::uint8_t colour = vram[(colours + name / 8) & 0x3FFF];
        for (int line = 0; line < 8; ++line)
            DrawCell(pos % 32, pos / 32, vram[(patterns + name * 8 + line) & 0x3FFF],
                     static_cast<std::uint8_t>(line), colour);
    }
}

void CVdpCard::RenderText(const std::uint8_t* vram, bool bitmap) {
    int names = (m_regs[2] & 0x0F) * 0x400;
    // With bitmap set, only one bit of register 4 counts, placing the patterns at 0 or >2000, and
    // each eight rows have their own 2 KB block: row 9 reads from the second.
    int patterns = bitmap ? ((m_regs[4] & 0x04) ? 0x2000 : 0) : (m_regs[4] & 0x07) * 0x800;
    std::uint8_t fg = m_regs[7] >> 4, bg = m_regs[7] & 0x0F;
    for (int pos = 0; pos < 960; ++pos) {
        int row = pos / 40, col = pos % 40;
        int block = bitmap ? patterns + (row / 8) * 0x800 : patterns;
        std::uint8_t name = vram[(names + pos) & 0x3FFF];
        for (int line = 0; line < 8; ++line) {
            std::uint8_t pattern = vram[(block + name * 8 + line) & 0x3FFF];
            // Rows are 240 pixels wide here, 40 characters of six, so DrawCell with its 256-pixel
            // rows cannot be used. The two lowest bits of each pattern byte are not shown.
            std::uint8_t* p = &m_pixels[(row * 8 + line) * 240 + col * 6];
            for (int bit = 0; bit < 6; ++bit) p[bit] = (pattern & (0x80 >> bit)) ? fg : bg;
        }
    }
}

void CVdpCard::RenderMulticolour(const std::uint8_t* vram, bool bitmap) {
    int names = (m_regs[2] & 0x0F) * 0x400;
    int patterns = bitmap ? ((m_regs[4] & 0x04) ? 0x2000 : 0) : (m_regs[4] & 0x07) * 0x800;
    for (int pos = 0; pos < 768; ++pos) {
        int row = pos / 32, col = pos % 32;
        int block = bitmap ? patterns + (row / 8) * 0x800 : patterns;
        std::uint8_t name = vram[(names + pos) & 0x3FFF];
        for (int half = 0; half < 2; ++half) {
            // A cell shows two of its character's eight bytes, chosen by the row: row 5 gives 2 *
            // (5 & 3) = 2, so bytes 2 and 3.
            std::uint8_t colours = vram[(block + name * 8 + 2 * (row & 3) + half) & 0x3FFF];
            for (int line = half * 4; line < half * 4 + 4; ++line)
                DrawCell(col, row, 0xF0, static_cast<std::uint8_t>(line), colours);
        }
    }
}

void CVdpCard::RenderBitmap(const std::uint8_t* vram) {
    int names = (m_regs[2] & 0x0F) * 0x400;
    int colours = (m_regs[3] & 0x80) ? 0x2000 : 0;
    int patterns = (m_regs[4] & 0x04) ? 0x2000 : 0;
    int mask = ((m_regs[3] & 0x1F) * 0x40) | 0x3F;
    for (int pos = 0; pos < 768; ++pos) {
        int row = pos / 32, third = row / 8;
        std::uint8_t name = vram[(names + pos) & 0x3FFF];
        for (int line = 0; line < 8; ++line) {
            int index = (name * 8 + line) & mask;
            DrawCell(pos % 32, row, vram[(patterns + third * 0x800 + index) & 0x3FFF],
                     static_cast<std::uint8_t>(line), vram[(colours + third * 0x800 + index) & 0x3FFF]);
        }
    }
}

// Works in two passes: the first walks the attribute list, counts sprites per line and settles the
// fifth-sprite bits; the second draws the sprites that fitted and looks for coincidence.
void CVdpCard::RenderSprites(const std::uint8_t* vram) {
    // No mask is needed: the highest table starts at >3F80 and its 128 bytes end exactly at the
    // end of the copy.
    const std::uint8_t* attributes = &vram[(m_regs[5] & 0x7F) * 0x80];
    int patterns = (m_regs[6] & 0x07) * 0x800;
    int size = (m_regs[1] & kLargeSprites) ? 16 : 8;
    int zoom = (m_regs[1] & kMagnified) ? 2 : 1;
    size *= zoom;

    // The sprite bits are worked out afresh on each call; the frame flag is not this method's to
    // clear.
    m_status &= kFrame;

    std::array<int, 192> onLine{};
    std::array<bool, 32> drawn{};
    std::array<int, 32> tops{};
    int fifth = -1;
    int examined = 0;
    for (; examined < 32; ++examined) {
        const std::uint8_t* a = &attributes[examined * 4];
        if (a[0] == kSpriteEnd) break;
        int top = (a[0] + 1) & 0xFF;
        int first, last;
        if (top >= 192 && top < 224) continue;
        if (top >= 224) {
            top -= 256;
            first = 0;
        } else {
            first = top;
        }
        last = std::min(top + size - 1, 191);
        tops[examined] = top;
        bool fits = true;
        for (int line = first; line <= last; ++line) {
            // A line takes four sprites. One that meets a full line is not drawn at all, and the
            // lines it counted before that stay counted.
            if (onLine[line] == 4) {
                fits = false;
                if (fifth < 0) fifth = examined;
                break;
            }
            ++onLine[line];
        }
        drawn[examined] = fits;
    }
    // Without a fifth sprite the number tells how many entries were examined: an end mark in entry
    // 3 gives 3, and a full list of 32 gives 0 in five bits.
    if (fifth >= 0)
        m_status |= kFifthSprite | static_cast<std::uint8_t>(fifth & kFifthNumber);
    else
        m_status |= static_cast<std::uint8_t>(examined & kFifthNumber);

    // One bit a pixel; the first pixel two drawn sprites share sets C and ends the marking.
    std::array<std::uint32_t, 192 * 8> marks{};
    bool coincidence = false;
    for (int i = 0; i < 32; ++i) {
        if (!drawn[i]) continue;
        const std::uint8_t* a = &attributes[i * 4];
        int x = a[1] - ((a[3] & 0x80) ? 32 : 0);
        std::uint8_t colour = a[3] & 0x0F;
        // Pattern numbers near 255 in 16 x 16 mode would run past the 2 KB table; they wrap
        // inside it.
        int base = a[2] * 8;
        for (int r = 0; r < size; ++r) {
            int y = tops[i] + r;
            if (y < 0 || y >= 192) continue;
            std::uint8_t left = vram[(patterns + ((base + r / zoom) & 0x7FF)) & 0x3FFF];
            // The right half of a 16 x 16 sprite lies 16 bytes after the left. With 8 x 8 sprites
            // the column stays below 8, so this byte is fetched but not used.
            std::uint8_t right = vram[(patterns + ((base + 16 + r / zoom) & 0x7FF)) & 0x3FFF];
            for (int c = 0; c < size; ++c) {
                int px = x + c;
                if (px < 0 || px >= 256) continue;
                // size includes the magnification, so positions are divided by zoom to get back to
                // the pattern: in a 32-pixel sprite, c = 31 is column 15.
                int column = c / zoom;
                std::uint8_t row = column < 8 ? left : right;
                if (!(row & (0x80 >> (column & 7)))) continue;
                // A sprite of colour 0 leaves the picture alone but still counts for coincidence
                // below.
                if (colour) m_pixels[y * 256 + px] = colour;
                if (coincidence) continue;
                std::uint32_t& word = marks[y * 8 + px / 32];
                std::uint32_t bit = 1u << (px % 32);
                if (word & bit) {
                    coincidence = true;
                    m_status |= kCoincidence;
                } else {
                    word |= bit;
                }
            }
        }
    }
}

void CVdpCard::RenderScreen() {
    m_screenChanged = 0;
    std::array<std::uint8_t, kMemorySize> vram;
    CopyVideoMemory(vram);
    std::uint8_t vr1 = m_regs[1];
    bool m1 = vr1 & kM1, m2 = vr1 & kM2, m3 = m_regs[0] & kM3;

    // A blank display returns before RenderSprites, as the text modes do, so the sprite bits of
    // the status keep their last values.
    if (!(vr1 & kDisplayOn)) {
        m_pixels.fill(0);
        return;
    }
    // With both mode bits set no table is read: the screen is fixed bars, four pixels of
    // foreground and two of background.
    if (m1 && m2) {
        std::uint8_t fg = m_regs[7] >> 4, bg = m_regs[7] & 0x0F;
        for (int i = 0; i < kTextPixels; ++i) m_pixels[i] = (i % 6) < 4 ? fg : bg;
        std::fill(m_pixels.begin() + kTextPixels, m_pixels.end(), 0);
        return;
    }
    if (m1) {
        RenderText(vram.data(), m3);
        // Text pictures fill 46,080 of the 49,152 entries; the rest is cleared so that nothing of
        // an earlier 256-wide picture remains.
        std::fill(m_pixels.begin() + kTextPixels, m_pixels.end(), 0);
        return;
    }
    if (m3 && !m2)
        RenderBitmap(vram.data());
    else if (m2)
        RenderMulticolour(vram.data(), m3);
    else
        RenderGraphics(vram.data());
    RenderSprites(vram.data());
}
