#pragma once
// The Project window: a tree of build targets and the files that make them, added,
// renamed, removed and described through the "Project" menu, and saved as a makefile.
// No window type of the program registers it; RegisterProjectWindow makes it reachable.
#include "kelvo/ui/View.h"
#include "kelvo/windows/project/ProjectModel.h"

#include <QIcon>

#include <array>

class QDialog;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvo {

class CDocManager;

class CProjectView : public CView {
    Q_OBJECT
public:
    CProjectView();

    void OnInitialUpdate() override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CCmdUI& ui) override;

    CProjectModel& Model() { return m_model; }
    QTreeWidget* Tree() const { return m_tree; }
    QTabBar* Tabs() const { return m_tabs; }
    // The 21 pictures of the tree, drawn for it.
    static const std::array<QIcon, CProjectModel::pictureCount>& Pictures();

    // Runs the properties dialog on the selected node; the tests reach it through asker.
    using DialogRunner = std::function<int(QDialog&)>;
    static void SetDialogRunner(DialogRunner run);
    void OnProperties();

private:
    void Rebuild();
    void SelectionChanged();

    CProjectModel m_model;
    QTabBar* m_tabs = nullptr;
    QTreeWidget* m_tree = nullptr;
    bool m_filling = false;
};

// Registers the Project window type (resource 249) with its "Project" menu.
void RegisterProjectWindow(CDocManager& docs);

}  // namespace kelvo
