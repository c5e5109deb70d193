#include "common/screensize.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// The command line runs without a display: it has no screen to measure, and says so with an empty
// size instead of a made-up one, so that the settings keep the size the workbench stored.
TEST(ScreenSize, AProgramWithoutADisplayHasNoScreenSize) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(ScreenSize().isEmpty());
    EXPECT_TRUE(ScreenSize(nullptr).isEmpty());
}

} // namespace
} // namespace lumora
