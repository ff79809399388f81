#pragma once
// Widths of fields from the texts they show, in the field's own font and style, so that a
// form holds its texts whole whatever font the machine gives.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>

namespace kelvo {

inline int WidestAdvance(const QFontMetrics& fm, const QStringList& texts) {
    int widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
    return widest;
}

// The least outer width at which the line edit shows each of the texts whole: the text, the
// cursor, the two pixels the field keeps on either side, its text margins and its frame.
inline int FieldWidthFor(const QLineEdit* field, const QStringList& texts) {
    QStyleOptionFrame opt;
    opt.initFrom(field);
    opt.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins m = field->textMargins();
    const int text = WidestAdvance(field->fontMetrics(), texts) + 1 + 4 + m.left() + m.right();
    return field->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, field->height()), field).width();
}

// The same for a combo box: the edit field of its style takes the text, with the margins of
// the box's own line edit when it is editable.
inline int FieldWidthFor(const QComboBox* box, const QStringList& texts) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    opt.subControls = QStyle::SC_All;
    opt.rect = QRect(0, 0, 400, std::max(box->height(), 20));
    const int field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
    int text = WidestAdvance(box->fontMetrics(), texts);
    if (box->isEditable()) text += 1 + 4;
    return opt.rect.width() - field + text;
}

// The least width of a list column that shows each of the texts whole in the list's font:
// the text and the margin the style keeps on either side of an item's text.
inline int ColumnWidthFor(const QAbstractItemView* list, const QStringList& texts) {
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return WidestAdvance(list->fontMetrics(), texts) + 2 * margin;
}

// Gives the field at least the width its widest text needs.
template <class Field> void FitFieldTo(Field* field, const QStringList& texts) {
    field->setMinimumWidth(std::max(field->minimumWidth(), FieldWidthFor(field, texts)));
}

}  // namespace kelvo
