#pragma once
// The Hit map window: the simulation's access counters of one space as a 256 x 256
// picture, with the tab's counter sets, part of the space, magnification and colour scale,
// the range statistics of a pick, the wipes and a menu into the other windows.
#include "kelvo/ui/View.h"
#include "kelvo/windows/hitmap/HitmapModel.h"

#include <QImage>

#include <array>

class CDebuggerApp;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;
class QTabBar;

namespace kelvo {

class CDocManager;

class CHitmapView : public CView {
    Q_OBJECT
public:
    CHitmapView(CDebuggerApp& app, CDocManager& docs);

    void OnInitialUpdate() override;
    void OnUpdate() override { DrawHitmap(); }
    void Serialize(plat::CArchive& ar) override;
    QSize FrameSizeForContent() const override;

    CHitmapModel& Model() { return m_model; }
    void Pull();
    void Push();
    void DrawHitmap();

    // The map's picture and where a map pixel lies in it.
    QWidget* Map() const { return m_map; }
    QImage MapImage() const;
    // The window's fields with the map and its colour scale in their places.
    PrintContent PrintContents() override;
    QTabBar* Tabs() const { return m_tabs; }
    QCheckBox* Box(const char* text) const;
    QComboBox* Zoom() const { return m_zoom; }
    QLineEdit* Field(const char* name) const;
    QSlider* Slider(const char* name) const;
    QScrollBar* ScrollBar() const { return m_scroll; }
    QPushButton* WipeButton() const { return m_wipe; }
    QLabel* Ruler(int k) const { return m_rulers[k]; }
    // Menu 206 as it opens at a map pixel (negative: off the map).
    QMenu* ContextMenuAt(int x, int y);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The context menu (HitmapViewMenu.cpp).
    void BuildMenu();
    void RunMenuItem(int item);

    void TabChanged(int tab);
    void MapClicked(const QPoint& at, Qt::KeyboardModifiers keys);
    void ScaleMoved(bool isMax, int value);

    CDebuggerApp& m_app;
    CDocManager& m_docs;
    CHitmapModel m_model;
    QTabBar* m_tabs = nullptr;
    QCheckBox* m_instructions = nullptr;
    QCheckBox* m_read = nullptr;
    QCheckBox* m_write = nullptr;
    QCheckBox* m_auto = nullptr;
    QCheckBox* m_green = nullptr;
    QCheckBox* m_autoWipe = nullptr;
    QComboBox* m_zoom = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_min = nullptr;
    QLineEdit* m_max = nullptr;
    QLineEdit* m_wipeCount = nullptr;
    std::array<QLineEdit*, 3> m_totals{}, m_maxima{};
    std::array<QLabel*, 4> m_rulers{};
    QSlider* m_minSlider = nullptr;
    QSlider* m_maxSlider = nullptr;
    QSlider* m_zero = nullptr;
    QScrollBar* m_scroll = nullptr;
    QWidget* m_map = nullptr;
    QLabel* m_scale = nullptr;
    QPushButton* m_wipe = nullptr;
    QMenu* m_menu = nullptr;
    std::array<QAction*, 6> m_items{};
};

}  // namespace kelvo
