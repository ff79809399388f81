/*
 * Shows a project model as an editable tree and hooks a "Project" menu onto the window type. Menu
 * actions carry command ids: the menu looks up the active project view, which checks and changes
 * the model and then refills the tree. An item keeps its node's index, so renaming and selecting
 * go back to the model by number. While the tree is refilled, m_filling silences its signals;
 * without it the refill would look like user input.
 */
#include "kelvo/windows/project/ProjectView.h"

#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/windows/project/ProjectDoc.h"
#include "kelvo/windows/project/ProjectItemDlg.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "kelvo/ui/ChildFrame.h"

namespace kelvo {

namespace {

// Command numbers of the "Project" popup.
enum ProjectCommand {
    idTargetMemory = 32995, idTargetDisk = 32996, idMemImage = 32985, idObject = 32984, idSource = 32983,
    idLibrary = 32986, idScript = 32987, idList = 32988, idRemove = 32989, idProperties = 32990
};
// The menu command, the kind handed to AddFile, the value Enabled is asked about, and the menu
// text.
struct AddItem {
    int id, kind, add;
    const char* text;
};
// Menu building, OnCommand and OnUpdateCommand all walk this table, so a new row reaches the three
// of them at once.
const AddItem kAddItems[] = {
    {idMemImage, CProjectModel::kMemImage, CProjectModel::aMemImage, "Mem image"},
    {idObject, CProjectModel::kObject, CProjectModel::aObject, "Object"},
    {idSource, CProjectModel::kSource, CProjectModel::aSource, "Source"},
    {idLibrary, CProjectModel::kLibrary, CProjectModel::aLibrary, "Library"},
    {idScript, CProjectModel::kScript, CProjectModel::aScript, "Script"},
    {idList, CProjectModel::kList, CProjectModel::aList, "List"},
};

// Empty until SetDialogRunner fills it; while it is empty, OnProperties runs the dialog itself.
CProjectView::DialogRunner& Runner() {
    static CProjectView::DialogRunner run;
    return run;
}

// One 16 x 16 picture: a coloured tile with a letter or two, framed.
QIcon Picture(QColor fill, const QString& text, bool round = false) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(180));
    p.setBrush(fill);
    if (round) p.drawEllipse(1, 1, 14, 14);
    else p.drawRect(1, 1, 13, 13);
    QFont f;
    // Two letters need the smaller font to fit the tile: "sc" is drawn at 7 pixels, "M" at 10.
    f.setPixelSize(text.size() > 1 ? 7 : 10);
    f.setBold(true);
    p.setFont(f);
    // The letters contrast with the tile: the "ls" grey has lightness 240 and gets black, the blue
    // of "M" has (192 + 48) / 2 = 120 and gets white.
    p.setPen(fill.lightness() > 140 ? Qt::black : Qt::white);
    p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, text);
    return QIcon(pm);
}

}  // namespace

const std::array<QIcon, CProjectModel::pictureCount>& CProjectView::Pictures() {
    // Drawn once, at the first call, and shared by all views. A QPixmap needs the GUI application
    // object, so nothing may call this before that exists.
    static const std::array<QIcon, CProjectModel::pictureCount> pictures = [] {
        std::array<QIcon, CProjectModel::pictureCount> a;
        a[0] = Picture(QColor(0x30, 0x60, 0xC0), "M", true);
        a[1] = Picture(QColor(0x80, 0x50, 0x20), "D", true);
        a[2] = Picture(QColor(0xE0, 0xE0, 0x90), "sc");
        a[3] = Picture(QColor(0xF0, 0xF0, 0xF0), "ls");
        a[4] = Picture(QColor(0x40, 0xA0, 0x40), "im");
        a[5] = Picture(QColor(0x40, 0xA0, 0x40), "G");
        a[6] = Picture(QColor(0x40, 0xA0, 0x40), "V");
        a[7] = Picture(QColor(0x40, 0xA0, 0x40), "**");
        a[8] = Picture(QColor(0xC0, 0xC0, 0xC0), "->");
        // Library, object and source for each language, one colour a language.
        const QColor languages[] = {QColor(0x90, 0x90, 0x90), QColor(0xD0, 0x40, 0x40), QColor(0x40, 0x70, 0xD0),
                                    QColor(0xA0, 0x50, 0xC0)};
        const char* kinds[] = {"L", "O", "S"};
        // These fill the places from 9 on, three to a language: language 2 with kind 1 lands at 9
        // + 6 + 1 = 16, an "O" in the third colour.
        for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 3; ++k) a[9 + 3 * l + k] = Picture(languages[l], kinds[k]);
        return a;
    }();
    return pictures;
}

void CProjectView::SetDialogRunner(DialogRunner run) { Runner() = std::move(run); }

CProjectView::CProjectView() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->addTab("Files");
    m_tabs->addTab("Labels");  // the tabs do nothing yet
    layout->addWidget(m_tabs);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    // A first click only selects; the edit key or a click on an item already selected opens the
    // label for renaming.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    layout->addWidget(m_tree, 1);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // itemChanged also fires for the text, icon and node index that Rebuild sets, which must
        // not be taken for a rename.
        if (m_filling) return;
        const int node = item->data(0, Qt::UserRole).toInt();
        // An empty label is refused: the node keeps its text.
        if (!m_model.Rename(node, item->text(0).toStdString())) Rebuild();
    });
}

void CProjectView::OnInitialUpdate() { Rebuild(); }

void CProjectView::SelectionChanged() {
    // Clearing the tree changes the current item too; letting that through would overwrite
    // m_selected before Rebuild has used it to restore the selection.
    if (m_filling) return;
    QTreeWidgetItem* item = m_tree->currentItem();
    m_model.m_selected = item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Has to follow each change of the model that the tree should show. It deletes all items, so item
// pointers taken before the call are dead after it.
void CProjectView::Rebuild() {
    m_filling = true;
    m_tree->clear();
    const auto& pictures = Pictures();
    QTreeWidgetItem* current = nullptr;
    // A std::function, so that the lambda can call itself for the children. The child lists must
    // form a tree: a node listed beneath itself would recurse without end.
    std::function<void(int, QTreeWidgetItem*)> add = [&](int id, QTreeWidgetItem* parent) {
        const CProjectModel::Node& n = m_model.m_nodes[id];
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromStdString(n.text));
        // A picture number out of range shows the nearest valid picture instead of reading outside
        // the array: -1 shows the first.
        item->setIcon(0, pictures[std::clamp(n.picture, 0, CProjectModel::pictureCount - 1)]);
        item->setData(0, Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (id == m_model.m_selected) current = item;
        for (int c : n.children) add(c, item);
        item->setExpanded(n.expanded);
    };
    for (int r : m_model.m_roots) add(r, nullptr);
    // Done while m_filling is still set, so that restoring the selection is not reported back as a
    // new one.
    if (current) m_tree->setCurrentItem(current);
    m_filling = false;
}

void CProjectView::OnProperties() {
    // The dialog works on this copy, so cancelling it leaves the model as it was.
    CProjectModel::Properties p;
    if (!m_model.PropertiesOfSelected(p)) return;
    CProjectItemDlg dlg(this, p);
    const int result = Runner() ? Runner()(dlg) : dlg.exec();
    if (result != QDialog::Accepted) return;
    m_model.ApplyProperties(dlg.Values());
    Rebuild();
}

bool CProjectView::OnCommand(int id) {
    for (const AddItem& a : kAddItems)
        if (a.id == id) {
            // Enabled is asked again here because OnCommand can be called without the menu having
            // been updated. A refused or failed add leaves the tree alone, yet the command still
            // counts as handled and does not go on to CView.
            if (m_model.Enabled(a.add) && m_model.AddFile(a.kind) >= 0) Rebuild();
            return true;
        }
    switch (id) {
    case idTargetMemory:
    case idTargetDisk:
        m_model.AddTarget(id == idTargetDisk);
        Rebuild();
        return true;
    case idRemove:
        m_model.RemoveSelected();
        Rebuild();
        return true;
    case idProperties: OnProperties(); return true;
    default: return CView::OnCommand(id);
    }
}

bool CProjectView::OnUpdateCommand(int id, CCmdUI& ui) {
    for (const AddItem& a : kAddItems)
        if (a.id == id) {
            ui.Enable(m_model.Enabled(a.add));
            return true;
        }
    switch (id) {
    case idTargetMemory:
    case idTargetDisk: ui.Enable(true); return true;
    case idRemove:
    // Node 0 is a valid selection; a negative number means none.
    case idProperties: ui.Enable(m_model.m_selected >= 0); return true;
    default: return CView::OnUpdateCommand(id, ui);
    }
}

void RegisterProjectWindow(CDocManager& docs) {
    CTemplateStrings strings{249, "Project", "Project", "Project (*.mak)", ".mak", "Kelvo.project",
                             "Kelvo Project view", ""};
    auto t = std::make_unique<CDocTemplate>(strings, [] { return std::make_unique<CProjectDoc>(); },
                                            [] { return new CProjectView; });
    CDocTemplate* project = docs.AddTemplate(std::move(t));
    if (!project) return;
    CDocManager* manager = &docs;
    project->SetMenuHook([manager](QMenuBar& bar) {
        // The view is looked up at each use because the active window changes. The result is null
        // without an MDI area, without an active child frame, or when that frame holds another
        // kind of view.
        auto active = [manager]() -> CProjectView* {
            if (!manager->Area()) return nullptr;
            auto* frame = qobject_cast<CChildFrame*>(manager->Area()->activeSubWindow());
            return frame ? dynamic_cast<CProjectView*>(frame->GetView()) : nullptr;
        };
        QMenu* menu = bar.addMenu("Project");
        // Building belongs to the tools outside: these items have no command behind them.
        for (const char* text : {"Open", "Save", "Build", "Rebuild all"}) menu->addAction(text)->setEnabled(false);
        menu->addSeparator();
        QMenu* add = menu->addMenu("Add file");
        QMenu* target = add->addMenu("Target");
        std::vector<std::pair<QAction*, int>> items;
        items.emplace_back(target->addAction("Memory"), idTargetMemory);
        items.emplace_back(target->addAction("Disk"), idTargetDisk);
        for (const AddItem& a : kAddItems) items.emplace_back(add->addAction(a.text), a.id);
        items.emplace_back(menu->addAction("Remove file"), idRemove);
        items.emplace_back(menu->addAction("File properties..."), idProperties);
        // A copy of the command id: clang does not capture a structured binding.
        for (auto [action, itemId] : items)
            QObject::connect(action, &QAction::triggered, &bar, [active, id = itemId] {
                if (CProjectView* v = active()) v->OnCommand(id);
            });
        // Captured by copy: the list and the lookup are locals of the hook, gone by the time a
        // menu opens.
        auto enable = [active, items] {
            CProjectView* v = active();
            for (auto [action, id] : items) {
                CCmdUI ui;
                if (v) v->OnUpdateCommand(id, ui);
                // With no project window active, every command in the list is greyed.
                action->setEnabled(v && ui.enabled);
            }
        };
        // The states are worked out just before a popup shows, so they follow the selection of
        // that moment. "Target" needs no connection, as its two entries are in the same list. With
        // the bar as context, the connections end when it is destroyed.
        QObject::connect(menu, &QMenu::aboutToShow, &bar, enable);
        QObject::connect(add, &QMenu::aboutToShow, &bar, enable);
    });
}

}  // namespace kelvo
