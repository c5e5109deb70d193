/*
 * Checks that a saved window corner is moved onto the left and top edges of the available area
 * when it lies beyond them, and is otherwise left as it was.
 */
#include "workbench/window/windowplacement.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

struct PlacementCase {
    const char* name;
    QPoint saved;
    QRect available;
    QPoint placed;
};

TEST(WindowPlacement, ASavedCornerIsBroughtInsideTheAvailableArea) {
    const QRect belowATopPanel(0, 27, 1280, 997);
    const QRect rightOfASidePanel(48, 0, 1232, 1024);
    // The axes are independent: (100, -22) in an area starting at (0, 27) becomes (100, 27). A
    // null area changes nothing.
    const PlacementCase cases[] = {
        {"title bar above the screen", {100, -22}, belowATopPanel, {100, 27}},
        {"title bar under the top panel", {100, 10}, belowATopPanel, {100, 27}},
        {"left of the screen", {-300, 200}, belowATopPanel, {0, 200}},
        {"under a panel at the left", {20, 200}, rightOfASidePanel, {48, 200}},
        {"both", {-5000, -5000}, rightOfASidePanel, {48, 0}},
        {"inside stays", {300, 200}, belowATopPanel, {300, 200}},
        {"the far edges are the caller's", {5000, 5000}, belowATopPanel, {5000, 5000}},
        {"no screen", {-22, -22}, QRect(), {-22, -22}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(InsideAvailableArea(c.saved, c.available), c.placed) << c.name;
}

} // namespace
} // namespace lumora
