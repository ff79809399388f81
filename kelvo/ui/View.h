#pragma once
// A window's view: the widget inside a child frame that shows its document and the machine.
#include "kelvo/engine/CommandTarget.h"
#include "kelvo/ui/PrintLayout.h"

#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

namespace plat {
class CArchive;
}

namespace kelvo {

class CDocument;
class CChildFrame;

class CView : public QWidget, public CCommandTarget {
    Q_OBJECT
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_document; }
    CChildFrame* GetParentFrame() const;

    // Called once when the window is first shown; the default refreshes.
    virtual void OnInitialUpdate() { OnUpdate(); }
    // Re-reads and redraws what the view shows.
    virtual void OnUpdate() { update(); }
    // The view's workspace record: the parent frame's record, then the view's own fields
    // in derived classes.  Readers take exactly what writers put.
    virtual void Serialize(plat::CArchive& ar);

    // Line count of the list windows; views without one answer 0 for LineMax.
    virtual int LineMin() const { return 1; }
    virtual int LineMax() const { return 0; }
    int GetLineCount() const { return m_lines; }
    // Sets the count and resizes the list or panes; minimized tells that the frame is
    // minimised, where most windows only keep the number.
    virtual void ApplyLineCount(int lines, bool minimized);
    // Outer size the child frame takes at "Resize"; an invalid size leaves it alone.
    virtual QSize FrameSizeForContent() const { return {}; }

    // What File > "Print..." puts on paper: by default the window's fields where they
    // stand, then every row of each of its lists; windows that show text panes or a
    // picture say what theirs hold.
    virtual PrintContent PrintContents();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CCmdUI& ui) override;

    // Asks for a number of lines; the shell installs CLinesDlg, tests a script.
    using LinesAsker = std::function<std::optional<int>(int current)>;
    static void SetLinesAsker(LinesAsker asker);

protected:
    int m_lines = 0;

private:
    friend class CDocTemplate;
    friend class CDocument;
    CDocument* m_document = nullptr;
};

}  // namespace kelvo
