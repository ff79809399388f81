#include "kelvo/resources/TitleFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace kelvo {

namespace {

// Beside the title: the window's icon, minimise, maximise and close, each about a line of
// the title font square, their padding and the frame's edges.
constexpr int kTitleBarLines = 9;

}  // namespace

int TitleBarWidth(const QString& title, const QWidget* window) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int wanted = metrics.horizontalAdvance(title) + kTitleBarLines * metrics.height();
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return wanted;
    return std::min(wanted, screen->availableGeometry().width() / 2);
}

void FitTitle(QMessageBox& box) {
    // The box fixes its own size from its layout's least width whenever it shows or lays out
    // again, so a width set on it does not last: the room goes into the layout, as an empty
    // row that adds no height.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    const int width = TitleBarWidth(box.windowTitle(), &box) - margins.left() - margins.right();
    if (width <= 0) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace kelvo
