#pragma once
// The Bus window: five tabs over one ten-column list whose rows stimulate the simulated
// USB device controller, the RS232 card's PIO port and its serial ports, run as a script
// one step per "Transmit" or at every refresh with "Auto"; cells are edited in place.
#include "kelvo/ui/View.h"
#include "kelvo/windows/bus/BusModel.h"

class CDebuggerApp;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTreeWidget;

namespace kelvo {

class CDocManager;

class CBusView : public CView {
    Q_OBJECT
public:
    CBusView(CDebuggerApp& app, CDocManager& docs);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void Serialize(plat::CArchive& ar) override;
    int LineMin() const override { return CBusModel::kMinLines; }
    int LineMax() const override { return CBusModel::kMaxLines; }
    void ApplyLineCount(int lines, bool minimized) override;
    QSize FrameSizeForContent() const override;

    CBusModel& Model() { return m_model; }
    // The list's widths and the flags into the model, and the model into the list.
    void Pull();
    void Push();

    void ShowTab(int tab, bool keep);
    void OnNew();
    void OnDelete();
    void OnTransmit();
    // The context menu's items on the focused row.
    void OnInsert();
    void OnDeleteRow();
    void OnJumpHere();
    void OnViewMemory();

    QTreeWidget* List() const { return m_list; }
    QTabBar* Tabs() const { return m_tabs; }
    QPushButton* Button(const char* text) const;
    QCheckBox* AutoBox() const { return m_auto; }
    QCheckBox* PacketsBox() const { return m_packets; }
    QLineEdit* InPlaceEdit() const { return m_edit; }
    QComboBox* InPlaceCombo() const { return m_combo; }
    // Menu 207 as it opens on the list.
    QMenu* ContextMenu() const { return m_menu; }

    // "Send frame packets": one flag for every Bus window while the program runs.
    static bool& SendFramePackets();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    // In-place editing and the list's mouse and keys (BusViewEditing.cpp).
    void CellClicked(const QPoint& at);
    void OpenEditor(int row, int column);
    void TakeEdit();
    void TakeCombo();
    // Hides an in-place editor, the focus that it held going to the list.
    void HideEditor(QWidget* editor);
    // Whether the widget with the focus is the box or its opened list.
    bool ComboKeepsFocus(QWidget* now) const;
    // A choice taken from the box's opened list.
    void ComboActivated();
    // A button, a tab or a row command first takes the edit that is open.
    void TakeEditors();
    // The editor's Tab keys: take, then the next or the previous editable cell.
    void MoveEditor(int step);
    int FocusedRow() const;

    CDebuggerApp& m_app;
    CDocManager& m_docs;
    CSimBusDevices m_devices;
    CBusModel m_model;
    QTabBar* m_tabs = nullptr;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
    QCheckBox* m_auto = nullptr;
    QCheckBox* m_packets = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_viewMemory = nullptr;
    int m_editRow = -1, m_editColumn = -1;
    bool m_pushing = false;
    bool m_hidingEditor = false;
};

}  // namespace kelvo
