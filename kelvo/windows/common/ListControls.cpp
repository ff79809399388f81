#include "kelvo/windows/common/ListControls.h"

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
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        list->setColumnWidth(i, columns[static_cast<std::size_t>(i)].width);
    return list;
}

void AddScrollButtons(QWidget* parent, QBoxLayout* row, std::function<void(int index)> onClick) {
    static const char* const kTexts[kScrollButtons] = {"^^", "^", "=", "v", "vv"};
    for (int i = 0; i < kScrollButtons; ++i) {
        auto* button = new QPushButton(kTexts[i], parent);
        button->setObjectName(kTexts[i]);
        button->setFixedWidth(28);
        QObject::connect(button, &QPushButton::clicked, parent, [onClick, i] { onClick(i); });
        row->addWidget(button);
    }
}

}  // namespace kelvo
