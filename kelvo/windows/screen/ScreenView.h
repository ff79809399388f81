#pragma once
// The Screen window: the simulated VDP's picture through a palette, with borders in the
// backdrop colour, stretched by the zoom and the aspect ratio.
#include "kelvo/ui/View.h"
#include "kelvo/windows/screen/ScreenModel.h"

#include <QImage>

class CDebuggerApp;
class QScrollArea;

namespace kelvo {

class CMonitorDlg;
class CScreenCanvas;

class CScreenView : public CView {
    Q_OBJECT
public:
    explicit CScreenView(CDebuggerApp& app);
    ~CScreenView() override;

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void Serialize(plat::CArchive& ar) override;
    QSize FrameSizeForContent() const override;
    bool OnCommand(int id) override;

    CScreenModel& Model() { return m_model; }
    // The frame's client area takes the display size exactly.
    void ResizeToZoom();
    // Draws the picture as the window shows it, at the display size.
    QImage Picture();
    // The VDP's picture pixel for pixel, as printing puts it on paper.
    QImage NativePicture();
    PrintContent PrintContents() override;
    // Reads a bitmap file into the palette and the VDP; shows the reader's message.
    void LoadBitmap(const std::vector<std::uint8_t>& file);
    // Repaints after a palette or geometry change.
    void Redraw();

    void OnColour();
    void OnBlackAndWhite();
    void OnCustom();
    void OnLarger();
    void OnSmaller();
    void SetZoom(double zoom);
    void OnFitWindow();
    CMonitorDlg* MonitorDialog() const { return m_monitor; }
    QScrollArea* ScrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CDebuggerApp& m_app;
    CScreenModel m_model;
    CMonitorDlg* m_monitor = nullptr;
    QScrollArea* m_scroll = nullptr;
    CScreenCanvas* m_canvas = nullptr;
    bool m_fitWhenShown = false;
};

}  // namespace kelvo
