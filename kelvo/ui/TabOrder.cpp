#include "kelvo/ui/TabOrder.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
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

void Order(QWidget* form) {
    // The places as the user will see them: a window just opened or fitted still has its
    // layout to do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* l = form->layout()) {
        l->invalidate();
        l->activate();
    }
    struct Place {
        QWidget* w;
        QRect r;
    };
    std::vector<Place> places;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (Takes(w, form)) places.push_back({w, QRect(w->mapTo(form, QPoint(0, 0)), w->size())});
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.r.top() < b.r.top(); });
    // A control whose middle lies within the height of a row's first control is on that row.
    std::vector<QWidget*> order;
    for (std::size_t i = 0; i < places.size();) {
        const QRect first = places[i].r;
        std::size_t end = i + 1;
        while (end < places.size() && places[end].r.center().y() <= first.bottom()) ++end;
        std::stable_sort(places.begin() + static_cast<long>(i), places.begin() + static_cast<long>(end),
                         [](const Place& a, const Place& b) { return a.r.left() < b.r.left(); });
        for (std::size_t k = i; k < end; ++k) order.push_back(places[k].w);
        i = end;
    }
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace

void OrderTabsByPlace(QWidget* form) {
    if (!form) return;
    Order(form);
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) OrderTabsByPlace(tabs->widget(i));
}

}  // namespace kelvo
