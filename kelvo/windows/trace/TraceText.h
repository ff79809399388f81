#pragma once
// The Trace window's text control and what goes in and out of it: lines inserted as runs
// that carry their colour index, the shown lines read back as Windows-1252 text, and the
// paragraphs a rich-text save writes.
#include "kelvo/windows/trace/TraceModel.h"
#include "kelvo/windows/trace/TraceRtfFile.h"

#include <QTextEdit>
#include <QTextFormat>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace kelvo {

// The colour index each run keeps, so that a save writes the colours it was shown in.
constexpr int kTraceColourProperty = QTextFormat::UserProperty + 1;

QColor TraceQColor(TraceRgb c);

// Replaces the cursor's selection with the lines of the ranges that the filter shows: the
// text in its kind's colour, then " #" and the offset in colour 0; the cursor ends after
// them.
void InsertTraceLines(QTextCursor& cursor, std::string_view source,
                      const std::vector<TraceRange>& ranges, std::uint16_t filter,
                      const TraceColours& colours);
// Replaces the whole text of the control with those lines, the caret at the top.  The
// lines go into a document of their own first, which takes a fraction of the time of
// filling the shown one.
void FillTraceControl(QTextEdit& edit, std::string_view source, const std::vector<TraceRange>& ranges,
                      std::uint16_t filter, const TraceColours& colours);
// A shown line as the log had it (Windows-1252), the invisible offset included.
std::string TraceBlockText(const QTextBlock& block);
std::vector<TraceParagraph> TraceParagraphs(const QTextDocument& doc);

// The rich edit of the window: typed and pasted text arrives as plain text, and the
// right click goes to the window's own menu.
class CTraceEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CTraceEdit(QWidget* parent);
    std::function<void(QPoint)> m_onContextMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace kelvo
