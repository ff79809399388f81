#pragma once
// The frame of every information window inside the main frame's document area.
#include <QMdiSubWindow>
#include <QRect>

#include <cstdint>

namespace plat {
class CArchive;
}

namespace kelvo {

class CView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Placement show states as the workspace stores them.
    enum ShowState { ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3 };
    static constexpr int kInitialWidth = 370;
    // The frame's part of a workspace settings record, as the file holds it.  Reading one
    // takes only the fields, so that a workspace can be checked without a frame; a record
    // cut short leaves this as it was.
    struct Record {
        std::int32_t show = ShowNormal;
        // Written as -1, which lets the area place icons and maximised windows; not read.
        std::int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        std::int32_t rank = 0;
        void Serialize(plat::CArchive& ar);
    };

    explicit CChildFrame(QWidget* parent = nullptr);

    CView* GetView() const;
    void SetView(CView* view);

    // Placement and stacking rank in the workspace: show state, minimised and maximised
    // positions, the normal rectangle (left, top, right, bottom) and the rank, 1 for the
    // topmost window.  Loading restores the placement and slips the frame directly below
    // the sibling with the largest smaller rank, so that windows restored in any order end
    // up stacked as they were stored.
    void Serialize(plat::CArchive& ar);
    int StackingRank() const { return m_stackingRank; }

    // "Resize": fits the frame to its view's content, keeping position and stacking;
    // nothing while the frame is maximised or minimised.
    void FitToView();
    // The outer size at which the view's form is whole, as "Resize" gives it; invalid
    // when the view cannot tell.
    QSize WholeSize() const;

    // A new window opens where the area placed it, moved back inside the visible part when
    // its fitted size took it past the right or bottom edge; one larger than the visible
    // part starts at its top left corner, and the area's scroll bars reach the rest.  A
    // view whose initial update asks the user something calls it before asking.
    void KeepInsideArea();

    // 1 plus the number of sibling frames above this one.
    int RankFromTop() const;
    QRect NormalGeometry() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RememberNormal();
    QRect ClampedToArea(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const;
    int m_stackingRank = 0;
    QRect m_normal;
};

}  // namespace kelvo
