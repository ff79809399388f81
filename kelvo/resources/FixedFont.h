#pragma once
#include <QFont>

namespace kelvo {

// The one fixed-pitch font of the lists and text panes: "Courier New" at 10 points, as the
// windows were laid out for. Where that family is missing (most Linux desktops) the
// metric-compatible Liberation Mono stands in for it, then DejaVu Sans Mono; both come
// with ./run. Any other font the machine gives keeps the layout through the views' own
// metrics (a taller font gives taller lines, never cut ones).
QFont FixedFont();

}  // namespace kelvo
