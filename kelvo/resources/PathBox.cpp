/*
 * Keeps the end of a path in view, in two separate ways. A combo box that cannot be edited paints
 * its own label: paintEvent takes the elided string from ShownText and hands it to the style. Line
 * edits, alone or inside an editable combo box, get an event filter that acts when the focus
 * leaves them. The filter is a child of the field it watches, so it is deleted with it.
 */
#include "kelvo/resources/PathBox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace kelvo {

namespace {

class CPathEndFilter : public QObject {
public:
    explicit CPathEndFilter(QLineEdit* field) : QObject(field), m_field(field) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_field && event->type() == QEvent::FocusOut) {
            // The focus that leaves for another window or an open list comes back to the
            // place the user left.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) m_field->end(false);
        }
        // The field still needs this event for its own focus-out work, so it is passed on.
        return false;
    }

private:
    QLineEdit* m_field;
};

}  // namespace

QString CPathComboBox::ShownText() const {
    if (isEditable()) return currentText();
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    if (!opt.currentIcon.isNull()) field.setLeft(field.left() + opt.iconSize.width() + 4);
    // The styles draw the label a pixel in from either side of the field.
    return fontMetrics().elidedText(opt.currentText, Qt::ElideLeft, std::max(0, field.width() - 2));
}

void CPathComboBox::paintEvent(QPaintEvent* event) {
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // Only the option's copy is shortened: currentText() still gives the whole path.
    opt.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void ShowPathEnd(QLineEdit* field) {
    if (field) field->installEventFilter(new CPathEndFilter(field));
}

void ShowPathEnd(QComboBox* box) {
    if (box && box->lineEdit()) ShowPathEnd(box->lineEdit());
}

}  // namespace kelvo
