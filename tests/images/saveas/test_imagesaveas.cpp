#include "common/usermessages.h"
#include "tests/images/testimages.h"
#include "tests/support/tempfolder.h"
#include "workbench/images/saveas/imagesaveas.h"
#include "workbench/store/settings.h"

#include <QDir>
#include <QImageReader>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace lumora::test {
namespace {

const QString kFilters =
    QStringLiteral("Bitmaps (*.bmp);;Enhanced Metafiles (*.emf);;GIF Image File (*.gif);;"
                   "JPG Image File (*.jpg);;PNG Image File  (*.png)");

class ImageSaveAsTest : public ::testing::Test {
protected:
    ImageSaveAsTest() {
        DesktopDialogs dialogs;
        dialogs.chooseFiles = [this](const FileRequest& request, QWidget*) {
            requests.append(request);
            return answer ? answer(request) : FileChoice{};
        };
        saveAs = std::make_unique<ImageSaveAs>(dialogs, messages, settings);
    }

    // Saves through the dialog and waits until the writing has ended; false when nothing was
    // written (cancelled or failed).
    bool SaveAndWait(const QImage& image) {
        QSignalSpy finished(saveAs.get(), &ImageSaveAs::finished);
        if (!saveAs->SaveImageAs(image, nullptr))
            return false;
        EXPECT_TRUE(finished.wait(60'000));
        EXPECT_EQ(saveAs->running(), 0);
        return finished.size() == 1 && finished.at(0).at(1).toBool();
    }
    void Answer(const QString& path, const QString& filter) {
        answer = [path, filter](const FileRequest&) {
            return FileChoice{{path}, filter};
        };
    }

    TempFolder folder;
    RecordedMessages messages;
    Settings settings;
    QList<FileRequest> requests;
    std::function<FileChoice(const FileRequest&)> answer;
    std::unique_ptr<ImageSaveAs> saveAs;
};

TEST_F(ImageSaveAsTest, theDialogOffersTheFiveTypesAndTheChoiceIsRemembered) {
    settings.saveScrType = 9; // out of range: PNG
    settings.scrDirectory = folder.path();
    QDir(folder.path()).mkdir(QStringLiteral("shots"));
    const QString target = folder.file(QStringLiteral("shots/page.gif"));
    Answer(u"  "_qs + target + u" "_qs, QStringLiteral("GIF Image File (*.gif)"));
    ASSERT_TRUE(SaveAndWait(Quarters(64, 48)));

    ASSERT_EQ(requests.size(), 1);
    const FileRequest& request = requests[0];
    EXPECT_EQ(request.mode, FileRequest::Mode::Save);
    EXPECT_EQ(request.caption, u"Save As..."_qs);
    EXPECT_EQ(request.folder, folder.path());
    EXPECT_EQ(request.fileName, u"Untitled"_qs);
    EXPECT_EQ(request.filters, kFilters);
    EXPECT_EQ(request.selectedFilter, u"PNG Image File  (*.png)"_qs);
    EXPECT_EQ(request.defaultSuffix, u"png"_qs);

    EXPECT_EQ(ReadGifWithGiflib(target), Quarters(64, 48));
    EXPECT_EQ(settings.saveScrType, 3);
    EXPECT_EQ(settings.scrDirectory, folder.file(QStringLiteral("shots")));
    EXPECT_TRUE(messages.shown.isEmpty());

    // The next dialog opens on the type and in the folder chosen last; a folder that has gone
    // gives way to the documents folder (or home).
    answer = nullptr;
    EXPECT_FALSE(saveAs->SaveImageAs(Quarters(4, 4), nullptr));
    EXPECT_EQ(requests.last().selectedFilter, u"GIF Image File (*.gif)"_qs);
    EXPECT_EQ(requests.last().folder, folder.file(QStringLiteral("shots")));
    settings.scrDirectory = folder.file(QStringLiteral("gone"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(saveAs->InitialFolder(), QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

TEST_F(ImageSaveAsTest, cancellingWritesNothingAndKeepsTheSettings) {
    settings.saveScrType = 2;
    settings.scrDirectory = folder.path();
    Answer(QStringLiteral("   "), QStringLiteral("GIF Image File (*.gif)"));
    EXPECT_FALSE(SaveAndWait(Quarters(4, 4)));
    EXPECT_EQ(settings.saveScrType, 2);
    EXPECT_EQ(settings.scrDirectory, folder.path());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ImageSaveAsTest, aFailedWriteIsReportedWithItsReasonAndNeverAsSuccess) {
    const QString existingJpeg = folder.write(QStringLiteral("old.jpeg"), "an older picture");
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {folder.file(QStringLiteral("picture.jpeg")), "The file type is unknown: picture.jpeg."},
        // Also over an existing file: nothing was written, and the user hears so.
        {existingJpeg, "The file type is unknown: old.jpeg."},
        {QStringLiteral("/sys/page.png"), "The folder cannot be written: /sys"},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        Answer(c.path, QStringLiteral("JPG Image File (*.jpg)"));
        EXPECT_FALSE(SaveAndWait(Quarters(8, 8))) << c.path.toStdString();
        ASSERT_EQ(messages.shown.size(), 1) << c.path.toStdString();
        const RecordedMessages::Entry& shown = messages.shown[0];
        EXPECT_EQ(shown.kind, MessageKind::Error);
        EXPECT_EQ(shown.caption, u"Error..."_qs);
        EXPECT_TRUE(shown.text.startsWith(u"Create error!      \n"_qs + QString::fromUtf8(c.reason)))
            << shown.text.toStdString();
    }
    EXPECT_EQ(ReadAll(existingJpeg), "an older picture");
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("picture.jpeg"))));
}

} // namespace
} // namespace lumora::test
