#pragma once
// The Trace window: the execution trace, the patch log or a trace file as coloured text,
// one line a log line with its offset in the source invisible at its end.  Sections of
// the text are rendered again with more or fewer kinds, counted, searched and replayed
// into the simulation; a line leads to the Disassembly or the Watch window.
#include "kelvo/ui/View.h"
#include "kelvo/windows/trace/TraceModel.h"

#include <optional>
#include <string>
#include <vector>

class CDebuggerApp;
class QMenu;
class QTextBlock;

namespace kelvo {

class CDocManager;
class CTraceDoc;
class CTraceEdit;
struct TraceFilterData;
struct TraceFindData;

class CTraceView : public CView {
    Q_OBJECT
public:
    CTraceView(CDebuggerApp& app, CDocManager& docs);

    void OnInitialUpdate() override;
    // The window shows the log as it stood at the last Reload: refreshes leave it alone.
    void OnUpdate() override {}
    // Every line in its colour, without the offsets the text keeps out of sight.
    PrintContent PrintContents() override;
    void Serialize(plat::CArchive& ar) override;
    int LineMin() const override { return kTraceMinLines; }
    int LineMax() const override { return kTraceMaxLines; }
    void ApplyLineCount(int lines, bool minimized) override;
    QSize FrameSizeForContent() const override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CCmdUI& ui) override;

    void Reload();
    // Reads the source and shows its stretches with the window's filter.
    void LoadTrace();
    void Expand();
    void Collapse();
    void FilterSection();
    void Backtrack() { Replay(false); }
    void Forward() { Replay(true); }
    void Count();
    void Find();
    void FindAgain();
    void Peek();
    void Disassembly();

    // The whole text as rich text, as a save under another extension writes it.
    std::string RichText() const;

    CTraceEdit* Control() const { return m_edit; }
    TraceSettings& Settings() { return m_settings; }
    const TraceFindState& FindState() const { return m_find; }
    const std::vector<TraceRange>& LoadedRanges() const { return m_loaded; }
    QMenu* ContextMenu() const { return m_menu; }
    CTraceDoc* Doc() const;

protected:
    // The text takes the client area as the frame grows or shrinks.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Section {
        int first = 0, last = 0;          // block numbers of the selected lines
        std::size_t s = 0;
        std::optional<std::size_t> e;     // the next line's offset; none: to the end
    };
    std::optional<Section> FindSection() const;
    void RenderSection(std::uint16_t filter);
    bool ReadSource(std::string& out) const;
    bool RunFilterDialog(TraceFilterData& data);
    bool RunFindDialog(TraceFindData& data);
    void Replay(bool forward);
    void Search(bool fromFind);
    void ShowFound(int position);
    void ShowContextMenu(QPoint pos);
    // The first 255 characters of the line holding the selection's start.
    std::string StartLine() const;
    void SizeControl(int width);
    int LineHeight() const;
    void ApplyBackground();

    CDebuggerApp& m_app;
    CDocManager& m_docs;
    TraceSettings m_settings;
    TraceFindState m_find;
    std::vector<TraceRange> m_loaded;  // the stretches the last Reload showed
    CTraceEdit* m_edit = nullptr;
    QMenu* m_menu = nullptr;
};

}  // namespace kelvo
