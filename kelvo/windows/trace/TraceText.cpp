#include "kelvo/windows/trace/TraceText.h"

#include "platform/TextCodec.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kelvo {

namespace {

QString FromLog(std::string_view text) {
    // A CR or LF inside a line (a file the log did not write) would break it in two.
    QString out;
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (plain) out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    else out = QString::fromStdString(plat::Cp1252ToUtf8(text));
    out.remove(QChar('\n'));
    out.remove(QChar('\r'));
    return out;
}

std::string ToLog(const QString& text) {
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    if (plain) return text.toLatin1().toStdString();
    return plat::Utf8ToCp1252(text.toUtf8().toStdString());
}

}  // namespace

QColor TraceQColor(TraceRgb c) { return QColor(c.r, c.g, c.b); }

void InsertTraceLines(QTextCursor& cursor, std::string_view source,
                      const std::vector<TraceRange>& ranges, std::uint16_t filter,
                      const TraceColours& colours) {
    std::array<QTextCharFormat, kTraceColours> formats;
    for (int i = 0; i < kTraceColours; ++i) {
        formats[i].setForeground(TraceQColor(colours[i]));
        formats[i].setProperty(kTraceColourProperty, i);
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (const TraceRange& r : ranges)
        for (const TraceLine& l : TraceLinesOf(source, r, filter)) {
            cursor.insertText(FromLog(l.text), formats[l.colour]);
            cursor.insertText(QString::fromLatin1(TraceOffsetText(static_cast<std::uint32_t>(l.offset))), formats[0]);
            cursor.insertBlock();
        }
    cursor.endEditBlock();
}

void FillTraceControl(QTextEdit& edit, std::string_view source, const std::vector<TraceRange>& ranges,
                      std::uint16_t filter, const TraceColours& colours) {
    // The control deletes a document of its own when it gets another; ours it leaves.
    QPointer<QTextDocument> old = edit.document();
    auto* doc = new QTextDocument(&edit);
    doc->setDefaultFont(edit.font());
    doc->setDocumentMargin(old->documentMargin());
    // A reload is not undone: only what the user does to the text afterwards is.
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    InsertTraceLines(cursor, source, ranges, filter, colours);
    doc->setUndoRedoEnabled(true);
    edit.setDocument(doc);
    if (old && old->parent() == &edit) delete old;
    // The caret stays at the top: one put after the last line would have the whole text
    // laid out at once, several times the cost of filling it.
}

std::string TraceBlockText(const QTextBlock& block) { return ToLog(block.text()); }

std::vector<TraceParagraph> TraceParagraphs(const QTextDocument& doc) {
    std::vector<TraceParagraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        TraceParagraph p;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.text().isEmpty()) continue;
            const QVariant colour = f.charFormat().property(kTraceColourProperty);
            // Text that never had a colour of ours shows as lines of no kind do.
            int index = colour.isValid() ? colour.toInt() : 1;
            if (index < 0 || index >= kTraceColours) index = 1;
            p.push_back({ToLog(f.text()), index});
        }
        out.push_back(std::move(p));
    }
    return out;
}

CTraceEdit::CTraceEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CTraceEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (m_onContextMenu) m_onContextMenu(event->pos());
    event->accept();
}

}  // namespace kelvo
