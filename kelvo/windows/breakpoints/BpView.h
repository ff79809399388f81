#pragma once
// The Breakpoints window: the breakpoints of all nine types, filtered by the boxes of
// "Display filter", with "New", "Act/Inact", "Remove", "Select all" and "Refresh", its
// context menu and the in-place editor of "Count" and "Condition".
#include "kelvo/ui/View.h"
#include "kelvo/windows/breakpoints/BpModel.h"

#include <array>
#include <functional>

class CDebuggerApp;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvo {

class CBpView : public CView {
    Q_OBJECT
public:
    explicit CBpView(CDebuggerApp& app);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void Serialize(plat::CArchive& ar) override;
    int LineMin() const override { return CBpModel::kMinLines; }
    int LineMax() const override { return CBpModel::kMaxLines; }
    void ApplyLineCount(int lines, bool minimized) override;
    QSize FrameSizeForContent() const override;

    // The services of the other windows (the caller refreshes the windows afterwards).
    int EditBreakpoint(CBp* bp, int type, int address, int read, int write);
    void DeleteBreakpoint(CBp* bp);
    void Refresh();

    CBpModel& Model() { return m_model; }
    QTreeWidget* List() const { return m_list; }
    QLineEdit* Editor() const { return m_editor; }
    QPushButton* Button(const char* text) const;
    QCheckBox* Box(CBpModel::Box box) const { return m_boxes[box]; }
    // The context menu as it would open on the current row (for tests).
    QMenu* ContextMenu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a command of the window and marks the document modified when the listed
    // breakpoints changed by it.
    void Changing(const std::function<void()>& command);
    void Pull();
    void ShowRows();
    void ShowRow(int row);
    void SizeList();
    std::vector<int> SelectedRows() const;
    int CurrentRow() const;
    void OnNew();
    void OnActInact();
    void OnRemove();
    void OnSelectAll();
    void OnClicked(QTreeWidgetItem* item, int column);
    void OpenEditor(int row, int column);
    void CloseEditor();
    void RowCommand(void (CBpModel::*command)(int));
    void UpdateAll();
    CBpService::DialogRunner Runner();

    CDebuggerApp& m_app;
    CBpModel m_model;
    std::array<QCheckBox*, CBpModel::boxCount> m_boxes{};
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_editor = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_actInact = nullptr;
    QMenu* m_menu = nullptr;
};

}  // namespace kelvo
