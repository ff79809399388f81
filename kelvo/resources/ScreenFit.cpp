#include "kelvo/resources/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace kelvo {

namespace {

QMargins Decoration(const QWidget* w) {
    const QRect frame = w->frameGeometry(), client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// A window not shown yet has no frame from the window manager: it gets the one another
// window of the program has, the nearest there is to what it will get.
QMargins ExpectedDecoration(const QWidget* w) {
    const QMargins own = Decoration(w);
    if (!own.isNull() || w->isVisible()) return own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && other->windowType() != Qt::Popup &&
            other->windowType() != Qt::ToolTip)
            if (const QMargins m = Decoration(other); !m.isNull()) return m;
    return own;
}

bool Fitted(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// A window that has an owner and no place of its own yet opens centred over its owner, as a
// dialog does: left to the window manager it may be placed partly off the screen.
void PlaceOverOwner(QWidget* w) {
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) return;
    QRect r = w->geometry();
    r.moveCenter(owner->frameGeometry().center());
    w->move(r.topLeft() - (w->geometry().topLeft() - w->frameGeometry().topLeft()));
}

// The window's place and size within its screen, or nothing for a window left alone.
std::optional<QRect> FittedGeometry(const QWidget* w) {
    if (!w || !w->isWindow() || !Fitted(w)) return std::nullopt;
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return std::nullopt;
    const QMargins decoration = ExpectedDecoration(w);
    const QRect frame = w->geometry().marginsAdded(decoration);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = w->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return FitInside(frame, screen->availableGeometry()).marginsRemoved(decoration);
}

class CScreenKeeper : public QObject {
public:
    CScreenKeeper() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::ShowToParent) || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !Fitted(w)) return false;
        const bool dialog = qobject_cast<QDialog*>(w) != nullptr;
        const bool placed = w->testAttribute(Qt::WA_Moved);
        if (type == QEvent::ShowToParent) {
            // A dialog not placed before places itself as it shows (over its owner, its
            // size known only then, a frame's width short at the screen's edge).
            if (dialog) FitOnScreen(w);
            return false;
        }
        if (!placed && !dialog) PlaceOverOwner(w);
        // A window with neither a place nor an owner is placed by the window manager.
        if (w->testAttribute(Qt::WA_Moved)) FitOnScreen(w);
        else FitSize(w);
        return false;
    }
};

}  // namespace

QRect FitInside(QRect frame, const QRect& area) {
    if (!area.isValid()) return frame;
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.left() + area.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.top() + area.height() - frame.height()));
    return frame;
}

void FitSize(QWidget* w) {
    if (const std::optional<QRect> fitted = FittedGeometry(w); fitted && fitted->size() != w->size())
        w->resize(fitted->size());
}

void FitOnScreen(QWidget* w) {
    if (const std::optional<QRect> fitted = FittedGeometry(w); fitted && *fitted != w->geometry())
        w->setGeometry(*fitted);
}

std::unique_ptr<QObject> KeepWindowsOnScreen() { return std::make_unique<CScreenKeeper>(); }

}  // namespace kelvo
