/*
 * Drives ChooseFilesOnDesktop through a real Qt file dialog, with a timer callback playing the
 * user. The request sets the dialog's starting state; the callback records it, changes the type,
 * types a name and accepts, and the returned choice must hold the matching path and filter. The
 * callback has to be queued before the call, which returns only once the dialog has ended.
 */
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"
#include "workbench/dialogs/desktopdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

// The desktop's own save dialog, answered by a user who picks the GIF type and types a name
// without an extension.
TEST(ChooseFilesOnDesktop, saveOpensOnTheGivenFilterAndTheNameTakesTheChosenFiltersExtension) {
    TempFolder folder;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = QStringLiteral("Save As...");
    request.folder = folder.path();
    request.fileName = QStringLiteral("Untitled");
    request.filters = QStringLiteral("Bitmaps (*.bmp);;GIF Image File (*.gif);;PNG Image File  (*.png)");
    request.selectedFilter = QStringLiteral("PNG Image File  (*.png)");
    request.defaultSuffix = QStringLiteral("png");

    QString shownFilter;
    QString shownSuffix;
    // Fires inside the dialog's own event loop, the first moment at which activeModalWidget() can
    // find it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownFilter = dialog->selectedNameFilter();
        shownSuffix = dialog->defaultSuffix();
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Up); // PNG -> GIF, as a user picks it
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("picture"));
        // accept() is protected in QFileDialog, so it is reached by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const FileChoice choice = ChooseFilesOnDesktop(request, nullptr);

    // The filter went in with two spaces before (*.png) and reads back with one.
    EXPECT_EQ(shownFilter, u"PNG Image File (*.png)"_qs);
    EXPECT_EQ(shownSuffix, u"png"_qs);
    EXPECT_EQ(choice.file(), folder.file(QStringLiteral("picture.gif")));
    EXPECT_EQ(choice.selectedFilter, u"GIF Image File (*.gif)"_qs);
}

} // namespace
} // namespace lumora::test
