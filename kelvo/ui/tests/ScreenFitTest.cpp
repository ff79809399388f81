// The place a window takes to lie within the screen's available area, against given areas:
// a desktop with a panel, a small screen, a second screen beside the first.
#include "kelvo/resources/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    const char* what;
    // Each is x, y, width, height in the same desktop coordinates, so an area need not begin at 0,
    // 0.
    QRect frame, area, expected;
};

// A window past an edge keeps its size and moves back to it: x = 1600 - 900 = 700 and y = 1000 -
// 640 = 360, or on the second screen x = 1600 + 1024 - 800 = 1824. A size is cut just in the
// direction that is too large: 1300 by 500 becomes 1024 by 500.
const FitCase kCases[] = {
    {"inside: stays", {100, 100, 800, 600}, {0, 0, 1600, 1000}, {100, 100, 800, 600}},
    {"exactly the area", {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, {0, 0, 1600, 1000}},
    {"past the right and bottom edges", {1200, 700, 900, 640}, {0, 0, 1600, 1000}, {700, 360, 900, 640}},
    {"above and left of the screen", {-50, -20, 400, 300}, {0, 0, 1024, 768}, {0, 0, 400, 300}},
    {"larger than the screen", {10, 10, 2000, 1200}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
    {"wider only", {300, 100, 1300, 500}, {0, 0, 1024, 768}, {0, 100, 1024, 500}},
    {"under a panel at the top", {100, 0, 800, 600}, {0, 30, 1600, 970}, {100, 30, 800, 600}},
    {"a panel at the bottom", {100, 500, 800, 600}, {0, 0, 1600, 960}, {100, 360, 800, 600}},
    {"taller than the room the panel leaves", {0, 0, 900, 1000}, {0, 30, 1600, 970}, {0, 30, 900, 970}},
    {"on a second screen to the right", {1700, 100, 800, 600}, {1600, 0, 1024, 768}, {1700, 100, 800, 600}},
    {"past the second screen's right edge", {2400, 100, 800, 600}, {1600, 0, 1024, 768}, {1824, 100, 800, 600}},
};

TEST(ScreenFit, AWindowIsMovedAndShrunkTheLeastToLieInsideTheArea) {
    for (const FitCase& c : kCases) {
        const QRect got = kelvo::FitInside(c.frame, c.area);
        EXPECT_EQ(got, c.expected) << c.what;
        // Holds the table to the rule as well: an expected rectangle outside its area fails here.
        EXPECT_TRUE(c.area.contains(got)) << c.what;
    }
}

TEST(ScreenFit, AnAreaNotKnownLeavesTheWindowWhereItIs) {
    // A null rectangle stands for the unknown area; even the negative x is kept.
    EXPECT_EQ(kelvo::FitInside({-10, 5, 300, 200}, QRect()), QRect(-10, 5, 300, 200));
}

}  // namespace
