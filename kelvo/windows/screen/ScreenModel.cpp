/*
 * Turns the simulated VDP's pixels, one colour number a byte, into the picture a Screen window
 * shows, and converts them to and from a 16-colour BMP file. Both use the palette, whose sixteen
 * entries of blue, green, red and a fourth byte have the layout of a BMP colour table and are
 * copied to and from a file unchanged. Draw also writes to it, setting entry 0 to the backdrop
 * colour, while the palette steps work on entries 1 to 15.
 */
#include "kelvo/windows/screen/ScreenModel.h"

#include "kelvo/target/VdpCard.h"
#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Bits of VDP register 1. kBlankBit works the other way round from its name: the picture is shown
// while it is set and blanked while it is clear.
constexpr std::uint8_t kTextBit = 0x10, kMultiBit = 0x08, kBlankBit = 0x40;
constexpr int kHeaderSize = 118;
constexpr int kRows = 192;

constexpr CScreenModel::Palette MakePalette(const int (&rgb)[16][3]) {
    CScreenModel::Palette p{};
    for (int k = 0; k < 16; ++k) {
        p[4 * k] = static_cast<std::uint8_t>(rgb[k][2]);
        p[4 * k + 1] = static_cast<std::uint8_t>(rgb[k][1]);
        p[4 * k + 2] = static_cast<std::uint8_t>(rgb[k][0]);
    }
    return p;
}

// Red, green, blue of the TMS9918A's colours.
constexpr int kColourRgb[16][3] = {
    {0, 0, 0},       {0, 0, 0},       {72, 156, 8},    {112, 191, 136},
    {40, 60, 138},   {80, 108, 207},  {208, 72, 0},    {0, 204, 255},
    {208, 88, 40},   {255, 160, 64},  {252, 240, 80},  {255, 255, 128},
    {0, 128, 0},     {205, 88, 205},  {224, 224, 224}, {255, 255, 255},
};
constexpr int kGreyLevels[16] = {0, 0, 135, 171, 102, 135, 120, 186, 135, 171, 186, 204, 120, 135, 204, 255};
constexpr int kGreyRgb[16][3] = {
#define G(k) {kGreyLevels[k], kGreyLevels[k], kGreyLevels[k]}
    G(0), G(1), G(2), G(3), G(4), G(5), G(6), G(7), G(8), G(9), G(10), G(11), G(12), G(13), G(14), G(15),
#undef G
};

// Luma coefficients of the two formulas: Y' (BT.601) and Y (BT.709).
constexpr int kLuma[2][3] = {{299, 587, 114}, {212, 715, 72}};

void Put16(std::vector<std::uint8_t>& f, int at, int v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& f, int at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
int Get16(const std::vector<std::uint8_t>& f, int at) { return f[at] | f[at + 1] << 8; }
std::int32_t Get32(const std::vector<std::uint8_t>& f, int at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(f[at]) | static_cast<std::uint32_t>(f[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(f[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(f[at + 3]) << 24);
}

// The colour table follows the file header and the information header.
constexpr std::size_t kColourTableAt = 54;
// The width the reader takes: a wider picture than the VDP's is cut to 256 pixels.
int PixelWidth(const std::vector<std::uint8_t>& file) { return std::min(Get32(file, 18), 256); }

// Stops at 255, as Down stops at 0, instead of wrapping; a step that hits the end is not undone by
// the opposite step.
std::uint8_t Up(std::uint8_t v) { return v < 255 ? static_cast<std::uint8_t>(v + 1) : v; }
std::uint8_t Down(std::uint8_t v) { return v > 0 ? static_cast<std::uint8_t>(v - 1) : v; }

}  // namespace

const CScreenModel::Palette CScreenModel::kColour = MakePalette(kColourRgb);
const CScreenModel::Palette CScreenModel::kGrey = MakePalette(kGreyRgb);

bool CScreenModel::TextMode(const CVdpCard& vdp) { return (vdp.m_regs[1] & kTextBit) != 0; }

void CScreenModel::ClampSettings() {
    m_left = std::clamp(m_left, 0, kMaxSide);
    m_right = std::clamp(m_right, 0, kMaxSide);
    m_top = std::clamp(m_top, 0, kMaxTopBottom);
    m_bottom = std::clamp(m_bottom, 0, kMaxTopBottom);
    m_aspect = std::clamp(m_aspect, 1, 255);
}

// An aspect of 192 leaves the height unscaled: with no borders and a zoom of 2 the result is 512 x
// 384, and an aspect of 255 makes it 512 x 510. The width counts 256 pixels in text mode too.
void CScreenModel::ComputeDisplaySize() {
    m_displayWidth = static_cast<int>((m_left + m_right + 256) * m_zoom);
    m_displayHeight = static_cast<int>(m_aspect * (m_top + kRows + m_bottom) * m_zoom / 192);
}

CScreenModel::Bitmap CScreenModel::Draw(CVdpCard& vdp) {
    if (vdp.m_screenChanged) vdp.RenderScreen();
    const int k = vdp.m_regs[7] & 15;
    // The backdrop is the low half of register 7, and pixels of colour 0 are looked up in entry 0,
    // so this entry must follow it. For 0xF4, entry 4 is copied there. For backdrop 0 the entry is
    // blacked first, as it may still hold an earlier backdrop.
    if (k == 0) std::fill(m_palette.begin(), m_palette.begin() + 4, 0);
    std::copy(m_palette.begin() + 4 * k, m_palette.begin() + 4 * k + 4, m_palette.begin());
    auto colour = [&](int index) {
        const std::uint8_t* e = &m_palette[static_cast<std::size_t>(4 * (index & 15))];
        return static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
    };
    const bool text = TextMode(vdp);
    const int p = text ? 240 : 256;
    const int s = text && m_add2x8 ? 8 : 0;
    Bitmap b;
    b.width = m_left + p + 2 * s + m_right;
    b.height = m_top + kRows + m_bottom;
    ComputeDisplaySize();
    const std::uint32_t backdrop = colour(k);
    b.pixels.assign(static_cast<std::size_t>(b.width * b.height), backdrop);
    if (!(vdp.m_regs[1] & kBlankBit)) {
        std::fill(b.pixels.begin(), b.pixels.end(), 0u);
        return b;
    }
    for (int y = 0; y < kRows; ++y) {
        std::uint32_t* row = &b.pixels[static_cast<std::size_t>((m_top + y) * b.width + m_left + s)];
        const std::uint8_t* src = &vdp.m_pixels[static_cast<std::size_t>(y * p)];
        for (int x = 0; x < p; ++x) row[x] = colour(src[x]);
    }
    return b;
}

void CScreenModel::FitWindow(const CVdpCard& vdp, int w, int h) {
    const int W = m_left + m_right + (TextMode(vdp) && !m_add2x8 ? 240 : 256);
    const int H = m_top + m_bottom + kRows;
    if (w <= 0 || h <= 0) return;
    // Compares w / h with W / H by cross multiplication, in 64 bits, and lets the tighter side set
    // the zoom. For 256 x 192 in a window of 600 x 384, 192 * 600 = 115200 exceeds 256 * 384 =
    // 98304, so the height decides and the zoom is 2.
    m_zoom = static_cast<long long>(H) * w > static_cast<long long>(W) * h ? static_cast<double>(h) / H
                                                                           : static_cast<double>(w) / W;
}

std::vector<std::uint8_t> CScreenModel::WriteBitmap(const CVdpCard& vdp) const {
    const int p = TextMode(vdp) ? 240 : 256;
    // Two pixels a byte over 192 lines make p * 96 bytes: 24694 in all for 256 pixels, 23158 for
    // 240. Lines of 128 or 120 bytes are multiples of 4, so they need none of the padding BMP asks
    // for.
    const int size = kHeaderSize + p * 96;
    std::vector<std::uint8_t> f(static_cast<std::size_t>(size), 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, size);
    Put32(f, 10, kHeaderSize);
    Put32(f, 14, 40);
    Put32(f, 18, p);
    // A negative height tells BMP readers that the top line comes first.
    Put32(f, 22, -kRows);
    Put16(f, 26, 1);
    Put16(f, 28, 4);
    Put32(f, 38, 400);
    Put32(f, 42, 400);
    std::copy(m_palette.begin(), m_palette.end(), f.begin() + 54);
    std::size_t at = kHeaderSize;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < p; x += 2) {
            const std::uint8_t* src = &vdp.m_pixels[static_cast<std::size_t>(y * p + x)];
            f[at++] = static_cast<std::uint8_t>((src[0] & 15) << 4 | (src[1] & 15));
        }
    return f;
}

bool CScreenModel::Damaged(const std::vector<std::uint8_t>& file) {
    if (file.size() < kColourTableAt) return true;
    // The pixels of any other kind of file are never read.
    if (file[0] != 'B' || file[1] != 'M' || Get16(file, 28) != 4) return false;
    const int width = PixelWidth(file);
    // A width of 0 or less holds no picture at all.
    return width <= 0 || file.size() < kHeaderSize + static_cast<std::size_t>(width) * 96;
}

std::string CScreenModel::Refusal(const std::vector<std::uint8_t>& file) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') return "This is not a bitmap file";
    if (file.size() < 30 || Get16(file, 28) != 4) return "Wrong file format: must include 16-color palette";
    return {};
}

// Speaks up only for a file that ReadBitmap takes but that is not laid out as WriteBitmap does it.
// Damaged must run first, since the header reads below need its length check.
std::string CScreenModel::TakenInPart(const std::vector<std::uint8_t>& file) {
    if (Damaged(file) || !Refusal(file).empty()) return {};
    const std::int32_t width = Get32(file, 18);
    if ((width == 256 || width == 240) && Get32(file, 22) == -192 && Get32(file, 10) == kHeaderSize &&
        file.size() == kHeaderSize + static_cast<std::size_t>(width) * 96)
        return {};
    return "its picture is not one of 256 x 192 or 240 x 192 pixels, top row first, right after the colour "
           "table";
}

std::string CScreenModel::ReadBitmap(const std::vector<std::uint8_t>& file, CVdpCard& vdp) {
    if (Damaged(file)) return "Unexpected file format.";
    if (std::string refusal = Refusal(file); !refusal.empty()) return refusal;
    const int width = PixelWidth(file);
    // The width picks the VDP mode, which in turn gives the line length of m_pixels: 256 clears
    // text mode, 240 sets it and clears kMultiBit. Another width leaves register 1 as it is.
    if (width == 256) vdp.m_regs[1] &= static_cast<std::uint8_t>(~kTextBit);
    else if (width == 240) vdp.m_regs[1] = static_cast<std::uint8_t>((vdp.m_regs[1] | kTextBit) & ~kMultiBit);
    std::copy(file.begin() + kColourTableAt, file.begin() + kHeaderSize, m_palette.begin());
    std::size_t at = kHeaderSize;
    std::size_t out = 0;
    for (int i = 0; i < width * 96; ++i) {
        const std::uint8_t b = file[at++];
        if (out < vdp.m_pixels.size()) vdp.m_pixels[out++] = b >> 4;
        if (out < vdp.m_pixels.size()) vdp.m_pixels[out++] = b & 15;
    }
    // Marks the loaded pixels as up to date; otherwise the next Draw would call RenderScreen and
    // replace them.
    vdp.m_screenChanged = 0;
    return {};
}

void CScreenModel::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteValue<std::int32_t>(m_displayWidth);
        ar.WriteValue<std::int32_t>(m_displayHeight);
        std::uint64_t zoom = 0;
        std::memcpy(&zoom, &m_zoom, sizeof zoom);
        ar.WriteValue(zoom);
        for (int v : {m_top, m_bottom, m_left, m_right, m_aspect, m_add2x8}) ar.WriteValue<std::int32_t>(v);
        ar.Write(m_palette.data(), m_palette.size());
        return;
    }
    // The values are read into a copy, so an archive that fails half way leaves this model
    // untouched.
    CScreenModel r = *this;
    r.m_displayWidth = ar.ReadValue<std::int32_t>();
    r.m_displayHeight = ar.ReadValue<std::int32_t>();
    const auto zoom = ar.ReadValue<std::uint64_t>();
    std::memcpy(&r.m_zoom, &zoom, sizeof zoom);
    for (int* v : {&r.m_top, &r.m_bottom, &r.m_left, &r.m_right, &r.m_aspect, &r.m_add2x8})
        *v = ar.ReadValue<std::int32_t>();
    ar.Read(r.m_palette.data(), r.m_palette.size());
    if (ar.Failed()) return;
    // Written as a negated range so that NaN, for which both comparisons are false, also ends at
    // 2.0.
    if (!(r.m_zoom > 0.01 && r.m_zoom < 200)) r.m_zoom = 2.0;
    r.ClampSettings();
    *this = r;
}

// The coefficients add up to 1000 and 999, so dividing by 255 gives 0 for black and 1000 or 999
// for white. Any formula other than 1 means the first.
int CScreenModel::Luma(const std::uint8_t* e, int formula) {
    const int* c = kLuma[formula == 1 ? 1 : 0];
    return (c[0] * e[2] + c[1] * e[1] + c[2] * e[0]) / 255;
}

void CScreenModel::Brightness(int step) {
    for (int k = 1; k < 16; ++k)
        for (int i = 0; i < 3; ++i) {
            std::uint8_t& v = m_palette[static_cast<std::size_t>(4 * k + i)];
            v = step > 0 ? Up(v) : Down(v);
        }
}

void CScreenModel::Hue(Component c, int step) {
    for (int k = 1; k < 16; ++k) {
        std::uint8_t& v = m_palette[static_cast<std::size_t>(4 * k + c)];
        v = step > 0 ? Up(v) : Down(v);
    }
}

void CScreenModel::Contrast(int step, int formula) {
    for (int k = 1; k < 16; ++k) {
        std::uint8_t* e = &m_palette[static_cast<std::size_t>(4 * k)];
        const int y = Luma(e, formula);
        // 500 is the middle of the luma scale; plus moves a colour away from it, minus towards it.
        // Grey 224 gives 878 with formula 0, so plus makes it 225 and minus 223. At exactly 500
        // both directions darken.
        const bool brighter = step > 0 ? y > 500 : y < 500;
        for (int i = 0; i < 3; ++i) e[i] = brighter ? Up(e[i]) : Down(e[i]);
    }
}

void CScreenModel::Saturation(int step) {
    for (int k = 1; k < 16; ++k) {
        std::uint8_t* e = &m_palette[static_cast<std::size_t>(4 * k)];
        std::uint8_t& B = e[0];
        std::uint8_t& G = e[1];
        std::uint8_t& R = e[2];
        if (R == G && G == B) continue;
        std::uint8_t *hi, *lo, *mid;
        // A tie for the highest goes to blue first, then to green. In each branch hi and lo point
        // to different bytes, which leaves exactly one for mid.
        const bool notAllBelowB = G > B || R > B;
        if (notAllBelowB && G >= B && G >= R) {
            hi = &G;
            lo = R >= B ? &B : &R;
        } else if (notAllBelowB && R >= B && R >= G) {
            hi = &R;
            lo = G < B ? &G : &B;
        } else {
            hi = &B;
            lo = R >= G ? &G : &R;
        }
        mid = (hi != &R && lo != &R) ? &R : (hi != &G && lo != &G) ? &G : &B;
        // The ends move first, and mid is then compared with their new values. A plus step sends
        // it towards the nearer end: blue 138, green 60, red 40 become 139, 59, 39. A minus step
        // sends it away from the nearer end, giving 137, 61, 41.
        if (step > 0) {
            *hi = Up(*hi);
            *lo = Down(*lo);
            *mid = (*hi - *mid) >= (*mid - *lo) ? Down(*mid) : Up(*mid);
        } else {
            *hi = Down(*hi);
            *lo = Up(*lo);
            *mid = (*hi - *mid) <= (*mid - *lo) ? Down(*mid) : Up(*mid);
        }
    }
}

// Returns the number within low to high, or -1 when there is none, which callers take as "change
// nothing". If clamping altered the number, text is rewritten to show the value really taken.
int CScreenModel::ReadSetting(std::string& text, const std::string& restore, int low, int high) {
    NumberField r = GetNumber(NumberVariant::Monitor, text, restore, 2);
    if (r.writeBack) text = r.text;
    if (r.value == -1) return -1;
    const int v = std::clamp(r.value, low, high);
    if (v != r.value) text = strings::Hex2(v);
    return v;
}

std::string CScreenModel::LumaText(const std::uint8_t* entry, int formula) {
    char b[16];
    std::snprintf(b, sizeof b, "%03i.", Luma(entry, formula));
    return b;
}
