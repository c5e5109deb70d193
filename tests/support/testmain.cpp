#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of plain logic need no event loop, but Qt's file and time classes like to find an
// application object; the window tests bring their own main.
int main(int argc, char** argv) {
    lumora::test::SetTestEnvironmentDefaults();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
