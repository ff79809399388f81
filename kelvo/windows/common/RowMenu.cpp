#include "kelvo/windows/common/RowMenu.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

namespace kelvo {

namespace {

class CRowMenuFilter : public QObject {
public:
    CRowMenuFilter(QTreeWidget* list, std::function<void(QTreeWidgetItem*, const QPoint&)> show)
        : QObject(list), m_list(list), m_show(std::move(show)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        auto* e = static_cast<QContextMenuEvent*>(event);
        QTreeWidgetItem* row = nullptr;
        QPoint at;
        if (e->reason() == QContextMenuEvent::Keyboard) {
            row = m_list->currentItem();
            if (row) at = m_list->viewport()->mapToGlobal(m_list->visualItemRect(row).center());
        } else {
            row = m_list->itemAt(m_list->viewport()->mapFromGlobal(e->globalPos()));
            at = e->globalPos();
        }
        if (row) {
            m_list->setCurrentItem(row, m_list->currentColumn(), QItemSelectionModel::NoUpdate);
            m_list->setFocus();
            m_show(row, at);
        }
        return true;
    }

private:
    QTreeWidget* m_list;
    std::function<void(QTreeWidgetItem*, const QPoint&)> m_show;
};

}  // namespace

void OnRowContextMenu(QTreeWidget* list, std::function<void(QTreeWidgetItem*, const QPoint&)> show) {
    auto* filter = new CRowMenuFilter(list, std::move(show));
    list->installEventFilter(filter);
    list->viewport()->installEventFilter(filter);
}

QLineEdit* MakeCellEditor(QTreeWidget* list) {
    auto* editor = new QLineEdit(list->viewport());
    editor->setFont(list->font());
    editor->setFrame(false);
    editor->hide();
    return editor;
}

void PlaceCellEditor(QLineEdit* editor, QTreeWidget* list, QTreeWidgetItem* row, int column,
                     const QString& text) {
    const QRect r = list->visualItemRect(row);
    const int left = list->header()->sectionViewportPosition(column);
    editor->setGeometry(left, r.top(), list->columnWidth(column) + 1, std::max(12, r.height()));
    editor->setText(text);
    editor->show();
    editor->raise();
    editor->setFocus();
    editor->selectAll();
}

}  // namespace kelvo
