#pragma once
// The Watch window: watched variables of either system by their expressions, with their
// values in a chosen display type, edited through the "Watched variable" dialog or in
// place, moved, refreshed with every window, and lending their names to the disassembly.
#include "kelvo/ui/View.h"
#include "kelvo/windows/watch/WatchModel.h"

#include <string>
#include <vector>

class CDebuggerApp;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvo {

class CDocManager;

class CWatchView : public CView {
    Q_OBJECT
public:
    CWatchView(CDebuggerApp& app, CDocManager& docs);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void Serialize(plat::CArchive& ar) override;
    int LineMin() const override { return CWatchModel::kMinLines; }
    int LineMax() const override { return CWatchModel::kMaxLines; }
    void ApplyLineCount(int lines, bool minimized) override;
    QSize FrameSizeForContent() const override;

    // Adds a row (isNew) or edits the focused row through the "Watched variable" dialog;
    // an expression given for a new row opens the dialog in peek mode on it.
    void EditWatch(int isNew, const std::string& expression);
    void RefreshRow(int row);
    void SetDisplayType(int type);

    CWatchModel& Model() { return m_model; }
    // The list's selection and focus into the model, and the model into the list.
    void Pull();
    void Push();

    // The commands of the buttons and the context menu.
    void OnNew() { EditWatch(1, {}); }
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnRefresh();
    void OnSet();
    void OnViewMemory();
    void OnDeleteFocused();

    QTreeWidget* List() const { return m_list; }
    QLineEdit* InPlaceEdit() const { return m_edit; }
    QPushButton* Button(const char* text) const;
    // Menu 204 as it opens on the list.
    QMenu* ContextMenu() const { return m_menu; }

    // Every open Watch window's view, in document and view order.
    static std::vector<CWatchView*> AllViews(const CDocManager& docs);
    // The rows of every open Watch window that lend their names to the disassembly.
    static std::vector<const CWatchModel::Row*> AllLenders(const CDocManager& docs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void CellClicked(int row, int column);
    void HideEdit();
    // Marks the document modified when a command changed what its file keeps.
    void NoteChanges(const std::vector<CWatchModel::Row>& before);
    void SetDefault(QPushButton* button);

    CDebuggerApp& m_app;
    CDocManager& m_docs;
    CWatchModel m_model;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QMenu* m_menu = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_set = nullptr;
};

}  // namespace kelvo
