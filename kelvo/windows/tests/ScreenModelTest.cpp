/*
 * Checks how a CScreenModel turns a card's pixels, mode bits and palette into a 4-bit bitmap file
 * and back, draws the picture with borders, zooms it, and steps its colours. The screen tests
 * share a fixture whose card holds a known pixel pattern, so expected bytes and colours follow
 * from a pixel's position. Drawing is not a pure read: it also sets the display size and palette
 * entry 0, so tests draw before they check those. The monitor tests at the end need no card and
 * work on the palette and on typed settings alone.
 */
#include "kelvo/windows/screen/ScreenModel.h"

#include "kelvo/target/VdpCard.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

namespace {

// Reads four bytes, lowest first. There is no range check, so the caller asserts the file size
// before reading.
std::uint32_t Le32(const std::vector<std::uint8_t>& f, int at) {
    return static_cast<std::uint32_t>(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24);
}

class ScreenModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        vdp.m_regs[1] = 0xE0;  // display on, graphics mode
        vdp.m_regs[7] = 0xF4;
        vdp.m_screenChanged = 0;  // the pixels below are the picture
        // Both 256 and 240 are multiples of 16, so a row starts with colour 0 in either mode.
        for (int i = 0; i < CVdpCard::kPixels; ++i) vdp.m_pixels[i] = static_cast<std::uint8_t>(i % 16);
    }
    CVdpCard vdp;
    CScreenModel model;
};

TEST_F(ScreenModelTest, BitmapHasTheExactLayoutForGraphicsAndTextMode) {
    std::vector<std::uint8_t> f = model.WriteBitmap(vdp);
    // 54 bytes of headers, 16 palette entries of 4 bytes and 256 * 192 / 2 pixel bytes: 54 + 64 +
    // 24576 = 24694, which is the 0x6076 in the header.
    ASSERT_EQ(f.size(), 24694u);
    // The pixels start at 118. The height is stored as -192 (0xFFFFFF40), which means the top row
    // comes first.
    const std::vector<std::uint8_t> header = {'B', 'M', 0x76, 0x60, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0,
                                              40, 0, 0, 0, 0, 1, 0, 0, 0x40, 0xFF, 0xFF, 0xFF, 1, 0, 4, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.begin() + 30), header);
    EXPECT_EQ(Le32(f, 30), 0u);
    EXPECT_EQ(Le32(f, 38), 400u);
    EXPECT_EQ(Le32(f, 42), 400u);
    EXPECT_EQ(Le32(f, 46), 0u);
    // Colour table: entry 2 is medium green (72, 156, 8) stored blue first.
    EXPECT_EQ(f[54 + 8], 8);
    EXPECT_EQ(f[54 + 9], 156);
    EXPECT_EQ(f[54 + 10], 72);
    EXPECT_EQ(f[118], 0x01);  // two pixels a byte, the left one high
    EXPECT_EQ(f[119], 0x23);

    // Bit 0x10 selects text mode, 240 pixels wide: 118 + 240 * 192 / 2 = 23158.
    vdp.m_regs[1] |= 0x10;
    f = model.WriteBitmap(vdp);
    EXPECT_EQ(f.size(), 23158u);
    EXPECT_EQ(Le32(f, 18), 240u);
}

TEST_F(ScreenModelTest, ReadingABitmapBackGivesTheSamePictureAndPalette) {
    vdp.m_regs[1] |= 0x10 | 0x08;
    // The green byte of entry 5, changed so that a reader that kept its default palette would
    // fail.
    model.m_palette[4 * 5 + 1] = 0x77;
    const std::vector<std::uint8_t> f = model.WriteBitmap(vdp);
    const auto pixels = vdp.m_pixels;
    CVdpCard other;
    other.m_regs[1] = 0x08;
    other.m_screenChanged = 1;
    CScreenModel back;
    EXPECT_EQ(back.ReadBitmap(f, other), "");
    EXPECT_EQ(other.m_regs[1], 0x10);  // text mode on, multicolour off
    EXPECT_EQ(other.m_screenChanged, 0u);
    EXPECT_EQ(back.m_palette, model.m_palette);
    // A text picture fills only the first kTextPixels of the array, so the rest is not compared.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + CVdpCard::kTextPixels, other.m_pixels.begin()));

    // The opposite direction: a 256-wide file has to clear a text bit that was set.
    other.m_regs[1] = 0x10;
    vdp.m_regs[1] = 0xE0;
    EXPECT_EQ(back.ReadBitmap(model.WriteBitmap(vdp), other), "");
    EXPECT_EQ(other.m_regs[1], 0x00);
}

TEST_F(ScreenModelTest, FilesOfAnotherKindChangeNothing) {
    std::vector<std::uint8_t> f = model.WriteBitmap(vdp);
    CVdpCard other;
    const auto before = other.m_pixels;
    struct Case {
        std::vector<std::uint8_t> file;
        const char* message;
    } cases[] = {
        {std::vector<std::uint8_t>(f.begin(), f.begin() + 20), "Unexpected file format."},
        {[&] { auto g = f; g[0] = 'P'; return g; }(), "This is not a bitmap file"},
        {[&] { auto g = f; g[28] = 24; return g; }(), "Wrong file format: must include 16-color palette"},
        // Nothing but the headers of a 24-bit bitmap is read: however short, it is refused.
        {[&] { auto g = f; g[28] = 24; g.resize(60); return g; }(), "Wrong file format: must include 16-color palette"},
        {std::vector<std::uint8_t>(f.begin(), f.end() - 1), "Unexpected file format."},
    };
    // Each case gets a fresh model but the same card, so a change made by one refused file would
    // also show in the cases after it. The last file lacks one pixel byte, which shows that
    // neither palette nor pixels are taken over before the length is known to be right.
    for (const Case& c : cases) {
        CScreenModel m;
        EXPECT_EQ(m.ReadBitmap(c.file, other), c.message);
        EXPECT_EQ(m.m_palette, CScreenModel::kColour);
        EXPECT_EQ(other.m_pixels, before);
    }
}

TEST_F(ScreenModelTest, BackdropFillsBordersAndTransparentPixels) {
    // Width 2 + 256 + 2 = 260 and height 1 + 192 = 193. The picture's first pixel is therefore in
    // row 1, column 2, at index width + 2.
    model.m_left = model.m_right = 2;
    model.m_top = 1;
    CScreenModel::Bitmap b = model.Draw(vdp);
    ASSERT_EQ(b.width, 260);
    ASSERT_EQ(b.height, 193);
    // Drawn pixels hold red in the high byte and blue in the low one, while the palette stores
    // blue first.
    const std::uint32_t darkBlue = 40u << 16 | 60u << 8 | 138u;
    EXPECT_EQ(b.pixels[0], darkBlue);                       // top border
    EXPECT_EQ(b.pixels[static_cast<std::size_t>(b.width + 2)], darkBlue);  // pixel of colour 0
    EXPECT_EQ(b.pixels[static_cast<std::size_t>(b.width + 3)], 0u);        // colour 1, black
    EXPECT_EQ(model.m_palette[0], 138);                     // entry 0 keeps the backdrop
    // Backdrop colour 0 has to give black, although entry 0 still holds the dark blue of the draw
    // before.
    vdp.m_regs[7] = 0xF0;
    b = model.Draw(vdp);
    EXPECT_EQ(b.pixels[0], 0u);
    EXPECT_EQ(b.pixels[static_cast<std::size_t>(b.width + 2)], 0u);
    vdp.m_regs[1] = 0xA0;  // blanked: all black
    vdp.m_regs[7] = 0xF4;
    b = model.Draw(vdp);
    EXPECT_TRUE(std::all_of(b.pixels.begin(), b.pixels.end(), [](std::uint32_t p) { return p == 0; }));
}

TEST_F(ScreenModelTest, TextModeWidthAndDisplaySize) {
    EXPECT_EQ(model.Draw(vdp).width, 256);
    EXPECT_EQ(model.m_displayWidth, 512);
    EXPECT_EQ(model.m_displayHeight, 384);
    vdp.m_regs[1] |= 0x10;
    model.m_left = model.m_right = 4;
    // 240 + 4 + 4 = 248 pixels are drawn, but the display width is (256 + 8) * 2 = 528 at the
    // default zoom of 2.
    EXPECT_EQ(model.Draw(vdp).width, 248);
    EXPECT_EQ(model.m_displayWidth, 528);  // stretched across 256 + borders
    model.m_add2x8 = 1;
    // Eight more pixels on each side fill the text picture up to 256, plus the two borders of 4.
    EXPECT_EQ(model.Draw(vdp).width, 264);
    // With an aspect of 240 the 192 lines are shown 240 high at zoom 1.
    model.m_aspect = 240;
    model.m_zoom = 1;
    model.Draw(vdp);
    EXPECT_EQ(model.m_displayHeight, 240);
}

TEST_F(ScreenModelTest, ZoomStopsAtItsLimitsAndFitsTheWindow) {
    model.m_zoom = 0.1;
    model.Smaller();
    EXPECT_DOUBLE_EQ(model.m_zoom, 0.1);
    model.m_zoom = 100;
    model.Larger();
    EXPECT_DOUBLE_EQ(model.m_zoom, 100);
    // The tighter direction decides: 512 / 256 = 2 is less than 1000 / 192, and below 192 / 192 =
    // 1 is less than 1000 / 256.
    model.FitWindow(vdp, 512, 1000);
    EXPECT_DOUBLE_EQ(model.m_zoom, 2.0);
    model.FitWindow(vdp, 1000, 192);
    EXPECT_DOUBLE_EQ(model.m_zoom, 1.0);
}

TEST_F(ScreenModelTest, WorkspaceRecordRoundTripsAndClampsBorders) {
    model.m_zoom = 3.5;
    model.m_top = 10;
    model.m_left = 40;  // beyond what the bitmap is sized for
    // The fourth byte of entry 1, which holds no colour, has to survive as well.
    model.m_palette[7] = 9;
    plat::CArchive out;
    model.Serialize(out);
    // The record has a fixed length of 104 bytes, so a field added to Serialize shows up here.
    EXPECT_EQ(out.Data().size(), 4u * 2 + 8 + 4 * 6 + 64);
    CScreenModel back;
    plat::CArchive in(out.Data());
    back.Serialize(in);
    EXPECT_DOUBLE_EQ(back.m_zoom, 3.5);
    EXPECT_EQ(back.m_top, 10);
    EXPECT_EQ(back.m_left, CScreenModel::kMaxSide);
    EXPECT_EQ(back.m_palette, model.m_palette);
}

TEST(MonitorSteps, LumaOfBothFormulas) {
    // Stored blue, green, red: 0, 72 and 208. The second argument of LumaText selects the formula.
    const std::uint8_t darkRed[4] = {0x00, 0x48, 0xD0, 0};
    EXPECT_EQ(CScreenModel::LumaText(darkRed, 0), "409.");
    EXPECT_EQ(CScreenModel::LumaText(darkRed, 1), "374.");
}

TEST(MonitorSteps, BrightnessContrastAndSaturation) {
    CScreenModel m;
    // Captures the model by reference, so each call reads the palette as it is then, not as it was
    // here.
    auto entry = [&](int k) {
        const std::uint8_t* e = &m.m_palette[static_cast<std::size_t>(4 * k)];
        return std::array<int, 3>{e[2], e[1], e[0]};  // red, green, blue
    };
    m.Brightness(+1);
    // White is already at 255 and stays there instead of wrapping to 0.
    EXPECT_EQ(entry(15), (std::array<int, 3>{255, 255, 255}));
    m.Brightness(-1);
    EXPECT_EQ(entry(15), (std::array<int, 3>{254, 254, 254}));
    EXPECT_EQ(m.m_palette[0], 0);  // entry 0 is not touched

    // The brightness steps changed the palette, so the contrast values need the original colours
    // back.
    m.m_palette = CScreenModel::kColour;
    m.Contrast(+1, 0);  // dark blue (40, 60, 138) lies below 500: darker
    EXPECT_EQ(entry(4), (std::array<int, 3>{39, 59, 137}));
    EXPECT_EQ(entry(11), (std::array<int, 3>{255, 255, 129}));  // light yellow: brighter

    m.m_palette[4 * 6 + 2] = 0x80;
    m.m_palette[4 * 6 + 1] = 0x40;
    m.m_palette[4 * 6 + 0] = 0x20;
    // Copied before the step, so that both directions start from the same (0x80, 0x40, 0x20). More
    // saturation raises the largest part and lowers the other two by one; less does the reverse.
    CScreenModel minus = m;
    m.Saturation(+1);
    EXPECT_EQ(entry(6), (std::array<int, 3>{0x81, 0x3F, 0x1F}));
    minus.Saturation(-1);
    const std::uint8_t* e = &minus.m_palette[24];
    EXPECT_EQ((std::array<int, 3>{e[2], e[1], e[0]}), (std::array<int, 3>{0x7F, 0x41, 0x21}));
    EXPECT_EQ(entry(15), (std::array<int, 3>{255, 255, 255}));  // grey is left alone
}

// Input is read as hex and the text is rewritten as two digits: "70" is 112, above 64, so it
// becomes 64 and shows "40". Text that is not a number returns -1 and puts the previous setting
// "05" back.
TEST(MonitorSteps, SettingsAreClampedAndShowTheirLimit) {
    struct Case {
        const char* typed;
        int low, high;
        int value;
        const char* shown;
    } cases[] = {
        {"70", 0, 64, 64, "40"}, {"50", 128, 255, 128, "80"}, {"1FF", 128, 255, 255, "FF"},
        {"c", 0, 16, 12, "0C"},  {"x", 0, 16, -1, "05"},
    };
    for (const Case& c : cases) {
        // A copy, because ReadSetting changes the text it is given.
        std::string text = c.typed;
        EXPECT_EQ(CScreenModel::ReadSetting(text, "05", c.low, c.high), c.value) << c.typed;
        EXPECT_EQ(text, c.shown) << c.typed;
    }
}

}  // namespace
