/*
 * Holds the program's icon to one drawing, the one icons::ApplicationImage returns. The picture
 * files in DESKTOP_ICONS_DIR are compared with it channel by channel and may differ slightly,
 * while the window's icon and the tray's frame 0 must equal its 16 pixel size exactly.
 */
#include "tests/window/mainwindowfixture.h"
#include "workbench/window/icons.h"
#include "workbench/window/trayicon.h"

#include <QImage>

namespace lumora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The largest difference of one colour channel or alpha between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    // The bounds come from the first picture, so b must be at least as large; the caller asserts
    // the file's size first.
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST(ApplicationIcon, TheDesktopFilesAreTheProgramsOwnDrawing) {
    for (int size : icons::kApplicationIconSizes) {
        const QImage file(u"" DESKTOP_ICONS_DIR "/varnel-lumora-%1.png"_s.arg(size));
        // A file that cannot be loaded gives a null image of size 0x0 and ends the test here,
        // before pixels are compared.
        ASSERT_EQ(file.size(), QSize(size, size))
            << "missing " << size << ": run lumora-appicons desktop/icons";
        // With a tolerance of 2, a channel of 200 against 202 passes and 200 against 203 fails.
        EXPECT_LE(LargestDifference(file, icons::ApplicationImage(size)), 2)
            << size << ": the drawing changed; run lumora-appicons desktop/icons";
    }
}

TEST_F(MainWindowTest, WindowAndTrayShowTheProgramsIcon) {
    auto window = StartWindow();
    const QImage program = icons::ApplicationImage(16);
    EXPECT_EQ(window->windowIcon().pixmap(16, 16).toImage().convertToFormat(program.format()), program);
    EXPECT_EQ(icons::TrayFrame(0).pixmap(16, 16).toImage().convertToFormat(program.format()), program);
    PaneOf<MainMenus>(*window).trayIcon()->add();
    PaneOf<MainMenus>(*window).trayIcon()->refresh(window->windowTitle());
    EXPECT_EQ(PaneOf<MainMenus>(*window).trayIcon()->frame(), 0)
        << "the tray starts with the program's own icon";
}

} // namespace
} // namespace lumora::test
