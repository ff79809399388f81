#pragma once
// Widths of fields and list columns from the texts they show, in their own font and style,
// so that a form holds its texts whole whatever font the machine gives.  A sample's
// hexadecimal numbers stand for any number of their length.
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <algorithm>

namespace kelvo {

// The sample with each run of two or more hexadecimal digits written as the font's widest
// digit repeated to the run's length: the run stands for every number of its length, and in
// a proportional font "0" to "9" are wider than "F".  The digits are measured as the run
// (a lone digit's advance is rounded).  A lone letter is a word's, not a number's.
inline QString WidestNumbers(const QFontMetrics& fm, QString sample) {
    static const QString kDigits = QStringLiteral("0123456789ABCDEF");
    const qsizetype n = sample.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype end = i;
        while (end < n && kDigits.contains(sample[end])) ++end;
        if (end - i >= 2) {
            QString widest;
            for (const QChar d : kDigits) {
                const QString run(end - i, d);
                if (widest.isEmpty() || fm.horizontalAdvance(run) > fm.horizontalAdvance(widest)) widest = run;
            }
            sample.replace(i, end - i, widest);
        }
        i = std::max(end, i + 1);
    }
    return sample;
}

// The widest of the samples, each with its numbers at their widest.
inline int WidestAdvance(const QFontMetrics& fm, const QStringList& texts) {
    int widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(WidestNumbers(fm, t)));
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

// Gives the field at least the width its widest text needs.
template <class Field> void FitFieldTo(Field* field, const QStringList& texts) {
    field->setMinimumWidth(std::max(field->minimumWidth(), FieldWidthFor(field, texts)));
}

// The least width of a list's column that shows its heading and each of the texts whole:
// the heading with the margins of the style's header label, a cell's text with the margin
// the style's item text keeps on either side.
inline int ColumnWidthFor(const QTreeView* list, int column, const QStringList& texts) {
    const QHeaderView* header = list->header();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.section = column;
    opt.orientation = Qt::Horizontal;
    opt.rect = QRect(0, 0, 200, std::max(header->height(), 20));
    const int labelMargins = opt.rect.width() - header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
    const QString heading = list->model()->headerData(column, Qt::Horizontal).toString();
    const int forHeading = heading.trimmed().isEmpty() ? 0 : header->fontMetrics().horizontalAdvance(heading) + labelMargins;
    const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return std::max(forHeading, WidestAdvance(list->fontMetrics(), texts) + 2 * textMargin);
}

// Widens the column, never narrows it, to what its heading and widest texts need.
inline void FitColumnTo(QTreeView* list, int column, const QStringList& texts) {
    list->setColumnWidth(column, std::max(list->columnWidth(column), ColumnWidthFor(list, column, texts)));
}

}  // namespace kelvo
