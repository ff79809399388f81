#include "kelvo/resources/TabOrder.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kelvo {

namespace {

// Widgets that take the focus by Tab in this form, leaving out the parts of composite
// controls (an editable combo box's edit, a spin box's edit) and the pages of tab widgets,
// which get an order of their own.
bool Takes(QWidget* w, QWidget* form) {
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisibleTo(form))
        return false;
    for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return false;
        if (qobject_cast<QTabWidget*>(p)) return false;
    }
    return true;
}

// The group box or the container a control belongs to.
QWidget* Owner(QWidget* w, QWidget* container) {
    for (QWidget* p = w->parentWidget(); p && p != container; p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p)) return p;
    return container;
}

// The controls of a container in reading order.  A group box in it takes one place in
// that order, and its own controls follow there in their order.
std::vector<QWidget*> Ordered(QWidget* container, QWidget* form) {
    struct Place {
        QWidget* w;
        QRect r;
        bool group;
    };
    std::vector<Place> places;
    for (QWidget* w : container->findChildren<QWidget*>()) {
        if (Owner(w, container) != container) continue;
        const bool group = qobject_cast<QGroupBox*>(w) != nullptr && w->isVisibleTo(form);
        if (group || Takes(w, form)) places.push_back({w, QRect(w->mapTo(form, QPoint(0, 0)), w->size()), group});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.r.top() < b.r.top(); });
    // A place whose middle lies within the height of a row's first place is on that row.
    std::vector<QWidget*> order;
    for (std::size_t i = 0; i < places.size();) {
        const QRect first = places[i].r;
        std::size_t end = i + 1;
        while (end < places.size() && places[end].r.center().y() <= first.bottom()) ++end;
        std::stable_sort(places.begin() + static_cast<long>(i), places.begin() + static_cast<long>(end),
                         [](const Place& a, const Place& b) { return a.r.left() < b.r.left(); });
        for (std::size_t k = i; k < end; ++k) {
            if (!places[k].group) {
                order.push_back(places[k].w);
                continue;
            }
            if (Takes(places[k].w, form)) order.push_back(places[k].w);  // a checkable group
            const std::vector<QWidget*> inner = Ordered(places[k].w, form);
            order.insert(order.end(), inner.begin(), inner.end());
        }
        i = end;
    }
    return order;
}

void Order(QWidget* form) {
    // The places as the user will see them: a window just opened or fitted still has its
    // layout to do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* l = form->layout()) {
        l->invalidate();
        l->activate();
    }
    const std::vector<QWidget*> order = Ordered(form, form);
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace

void OrderTabsByPlace(QWidget* form) {
    if (!form) return;
    Order(form);
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) OrderTabsByPlace(tabs->widget(i));
}

namespace {

class FirstShow : public QObject {
public:
    explicit FirstShow(QWidget* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_form && event->type() == QEvent::Show) {
            m_form->removeEventFilter(this);
            OrderTabsByPlace(m_form);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_form;
};

}  // namespace

void OrderTabsWhenShown(QWidget* form) {
    if (form) form->installEventFilter(new FirstShow(form));
}

}  // namespace kelvo
