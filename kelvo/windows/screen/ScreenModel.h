#pragma once
// The picture of the Screen window without its widgets: the palette (16 entries of blue,
// green, red, 0), borders, aspect and zoom, the drawing of the simulated VDP's pixels into
// a 32-bit bitmap, the 16-colour ".bmp" file, and the palette steps of the Custom monitor
// dialog.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CVdpCard;

namespace plat {
class CArchive;
}

class CScreenModel {
public:
    using Palette = std::array<std::uint8_t, 64>;
    static const Palette kColour;
    static const Palette kGrey;
    // The largest border the drawing bitmap is sized for; workspace values beyond the
    // dialog's limits are clamped to these.
    static constexpr int kMaxSide = 16, kMaxTopBottom = 64;

    int m_add2x8 = 0;
    int m_aspect = 192;
    int m_right = 0, m_left = 0, m_bottom = 0, m_top = 0;
    Palette m_palette = kColour;
    int m_displayWidth = 512, m_displayHeight = 384;
    double m_zoom = 2.0;

    // The drawing: W x H pixels, 0x00RRGGBB, rows from the top.
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    // Renders when the VDP marked its screen changed, makes entry 0 the backdrop colour,
    // fills the bitmap and computes the display size.
    Bitmap Draw(CVdpCard& vdp);
    static bool TextMode(const CVdpCard& vdp);

    void Larger() { if (m_zoom < 100) m_zoom *= 1.4; }
    void Smaller() { if (m_zoom > 0.1) m_zoom *= 1 / 1.4; }
    // The zoom that fits a client area of w x h.
    void FitWindow(const CVdpCard& vdp, int w, int h);
    // Display size from the current settings, as the drawing computes it.
    void ComputeDisplaySize();

    // The 16-colour bitmap of the picture without borders.
    std::vector<std::uint8_t> WriteBitmap(const CVdpCard& vdp) const;
    // Whether the reader would run out of bytes: a file shorter than the two headers, or
    // a 16-colour bitmap shorter than its colour table and pixels (or of no width).  Such
    // a file is damaged, reported as every damaged window file is; the reader's own two
    // messages are for files of another kind whose headers are whole, since it reads
    // nothing of them beyond.
    static bool Damaged(const std::vector<std::uint8_t>& file);
    // The reader's message for a file of another kind (not a bitmap, or not of 16
    // colours), "" for a 16-colour bitmap.  Such a file changes nothing.
    static std::string Refusal(const std::vector<std::uint8_t>& file);
    // Why a save would not give a whole 16-colour bitmap back as it was, "" when it would:
    // the reader takes 192 rows of 256 or 240 pixels, top row first, right after the
    // colour table, and the window writes just that.  Any other picture (another size,
    // rows from the bottom up, pixels elsewhere, more bytes after them) is taken in part.
    static std::string TakenInPart(const std::vector<std::uint8_t>& file);
    // Reads a bitmap into the palette and the VDP's pixels; "" when done, else the message
    // to show (nothing has changed then).  A damaged file changes nothing either; its
    // caller, who knows the path, tests Damaged first.
    std::string ReadBitmap(const std::vector<std::uint8_t>& file, CVdpCard& vdp);

    // Workspace record after the frame's.
    void Serialize(plat::CArchive& ar);

    // The Custom monitor dialog's whole-palette steps on entries 1 to 15.
    enum Component { cBlue, cGreen, cRed };
    static int Luma(const std::uint8_t* entry, int formula);
    void Brightness(int step);
    void Hue(Component c, int step);
    void Contrast(int step, int formula);
    void Saturation(int step);
    void ClampSettings();

    // The dialog's fields, read with GetNumber (two digits): -1 when the text holds no
    // number, else the value clamped to low..high with the text showing what was taken.
    static int ReadSetting(std::string& text, const std::string& restore, int low, int high);
    // "%03i." of an entry's luma.
    static std::string LumaText(const std::uint8_t* entry, int formula);
};
