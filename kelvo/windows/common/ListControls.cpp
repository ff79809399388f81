/*
 * Builds the parts that list windows share: a flat tree widget with columns sized to their texts,
 * and a row of scroll buttons. MakeRowList sets the column count and titles before it hands over
 * to FitRowList, which can run again on the same list with the same entries. Nothing is kept
 * between calls, and the widgets belong to the parent passed in.
 */
#include "kelvo/windows/common/ListControls.h"

#include "kelvo/resources/FieldWidth.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace kelvo {

QTreeWidget* MakeRowList(QWidget* parent, std::span<const ListColumn> columns) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const ListColumn& c : columns) titles << c.title;
    list->setHeaderLabels(titles);
    FitRowList(list, columns);
    return list;
}

void FitRowList(QTreeWidget* list, std::span<const ListColumn> columns) {
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const ListColumn& c = columns[static_cast<std::size_t>(i)];
        // A column of width 0 is one the list hides.
        if (c.width == 0) {
            list->setColumnWidth(i, 0);
            continue;
        }
        QStringList texts;
        for (const char* t : c.widest) texts << QString::fromUtf8(t);
        // The entry's width is a floor: with 60 given and 75 needed the column gets 75, with 40
        // needed it stays at 60.
        list->setColumnWidth(i, std::max(c.width, ColumnWidthFor(list, i, texts)));
    }
}

int ColumnsWidth(const QTreeWidget* list) {
    int width = 0;
    for (int i = 0; i < list->columnCount(); ++i)
        if (!list->isColumnHidden(i)) width += list->columnWidth(i);
    return width;
}

void AddScrollButtons(QWidget* parent, QBoxLayout* row, std::function<void(int index)> onClick) {
    static const char* const kTexts[kScrollButtons] = {"^^", "^", "=", "v", "vv"};
    for (int i = 0; i < kScrollButtons; ++i) {
        auto* button = new QPushButton(kTexts[i], parent);
        button->setObjectName(kTexts[i]);
        button->setFixedWidth(28);
        // Each connection holds its own copy of onClick and i, and ends when parent is destroyed.
        QObject::connect(button, &QPushButton::clicked, parent, [onClick, i] { onClick(i); });
        row->addWidget(button);
    }
}

}  // namespace kelvo
