/*
 * Drives the save dialog's logic without a real dialog: the fixture replaces the file chooser with
 * a callback, records the messages, and waits for the finished signal that ends a write. The tests
 * follow a save from the request shown to the user, through the settings it changes, to the file
 * on disk or the error reported. The last test swaps in a writer that can be held, which makes two
 * saves overlap on purpose and shows which of them wait for each other.
 */
#include "common/usermessages.h"
#include "tests/images/testimages.h"
#include "tests/support/tempfolder.h"
#include "workbench/images/imagewriter.h"
#include "workbench/images/saveas/imagesaveas.h"
#include "workbench/store/settings.h"

#include <QDir>
#include <QImageReader>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lumora::test {
namespace {

const QString kFilters =
    QStringLiteral("Bitmaps (*.bmp);;Enhanced Metafiles (*.emf);;GIF Image File (*.gif);;"
                   "JPG Image File (*.jpg);;PNG Image File  (*.png)");

class ImageSaveAsTest : public ::testing::Test {
protected:
    // Each test sets answer after this constructor has run. The callback reads the member through
    // this at the time of the call, so a later change of answer takes effect in the next dialog.
    ImageSaveAsTest() {
        DesktopDialogs dialogs;
        dialogs.chooseFiles = [this](const FileRequest& request, QWidget*) {
            // Recorded before the answer is worked out, so a cancelled dialog leaves its request
            // behind too.
            requests.append(request);
            // With no answer set the choice is empty, which the tests use as a cancelled dialog.
            return answer ? answer(request) : FileChoice{};
        };
        saveAs = std::make_unique<ImageSaveAs>(dialogs, messages, settings);
    }

    // Saves through the dialog and waits until the writing has ended; false when nothing was
    // written (cancelled or failed).
    bool SaveAndWait(const QImage& image) {
        // The spy has to be connected before the save starts. QSignalSpy::wait counts only signals
        // that arrive while it waits, so the helper relies on finished being delivered by the
        // event loop and not from inside SaveImageAs.
        QSignalSpy finished(saveAs.get(), &ImageSaveAs::finished);
        if (!saveAs->SaveImageAs(image, nullptr))
            return false;
        EXPECT_TRUE(finished.wait(60'000));
        EXPECT_EQ(saveAs->running(), 0);
        // The signal carries the path as argument 0 and success as argument 1. Exactly one signal
        // is accepted, so a save that reports twice counts as failed here.
        return finished.size() == 1 && finished.at(0).at(1).toBool();
    }
    void Answer(const QString& path, const QString& filter) {
        // Path and filter are captured by value because the lambda is called after Answer has
        // returned.
        answer = [path, filter](const FileRequest&) {
            return FileChoice{{path}, filter};
        };
    }

    TempFolder folder;
    RecordedMessages messages;
    Settings settings;
    QList<FileRequest> requests;
    std::function<FileChoice(const FileRequest&)> answer;
    // Declared last and therefore destroyed first, while the messages, the settings and the answer
    // that its callbacks may use still exist.
    std::unique_ptr<ImageSaveAs> saveAs;
};

TEST_F(ImageSaveAsTest, theDialogOffersTheFiveTypesAndTheChoiceIsRemembered) {
    settings.saveScrType = 9; // out of range: PNG
    settings.scrDirectory = folder.path();
    QDir(folder.path()).mkdir(QStringLiteral("shots"));
    const QString target = folder.file(QStringLiteral("shots/page.gif"));
    // The blanks around the path must be removed before writing: the file is read back below under
    // the plain target name.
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
    // The out-of-range 9 has been replaced by the type chosen in the dialog. GIF is the third
    // entry of kFilters and is stored as 3.
    EXPECT_EQ(settings.saveScrType, 3);
    // The remembered folder is the one the file went to, shots, and not the parent folder the
    // dialog opened in.
    EXPECT_EQ(settings.scrDirectory, folder.file(QStringLiteral("shots")));
    EXPECT_TRUE(messages.shown.isEmpty());

    // The next dialog opens on the type and in the folder chosen last; a folder that has gone
    // gives way to the documents folder (or home).
    answer = nullptr;
    // This dialog is cancelled, yet its request is recorded, which is all the next two checks
    // need.
    EXPECT_FALSE(saveAs->SaveImageAs(Quarters(4, 4), nullptr));
    EXPECT_EQ(requests.last().selectedFilter, u"GIF Image File (*.gif)"_qs);
    EXPECT_EQ(requests.last().folder, folder.file(QStringLiteral("shots")));
    settings.scrDirectory = folder.file(QStringLiteral("gone"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected value is worked out at run time, because a test machine may have no documents
    // folder.
    EXPECT_EQ(saveAs->InitialFolder(), QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

TEST_F(ImageSaveAsTest, cancellingWritesNothingAndKeepsTheSettings) {
    settings.saveScrType = 2;
    settings.scrDirectory = folder.path();
    // A path of nothing but blanks counts as cancelling. The filter differs from the stored type
    // 2, so a choice that was remembered by mistake would show.
    Answer(QStringLiteral("   "), QStringLiteral("GIF Image File (*.gif)"));
    EXPECT_FALSE(SaveAndWait(Quarters(4, 4)));
    EXPECT_EQ(settings.saveScrType, 2);
    EXPECT_EQ(settings.scrDirectory, folder.path());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ImageSaveAsTest, aFailedWriteIsReportedWithItsReasonAndNeverAsSuccess) {
    const QString existingJpeg = folder.write(QStringLiteral("old.jpeg"), "an older picture");
    // The extension decides and not the filter: .jpeg is refused although the JPG filter is
    // selected in each case.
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
        // SaveAndWait returns false for a cancelled save as well as for a failed one. The message
        // checks that follow tell the two apart.
        EXPECT_FALSE(SaveAndWait(Quarters(8, 8))) << c.path.toStdString();
        ASSERT_EQ(messages.shown.size(), 1) << c.path.toStdString();
        const RecordedMessages::Entry& shown = messages.shown[0];
        EXPECT_EQ(shown.kind, MessageKind::Error);
        EXPECT_EQ(shown.caption, u"Error..."_qs);
        // Only the start is compared, since the text may go on after the reason, as it does with
        // the list of known extensions.
        EXPECT_TRUE(shown.text.startsWith(u"Create error!      \n"_qs + QString::fromUtf8(c.reason)))
            << shown.text.toStdString();
    }
    EXPECT_EQ(ReadAll(existingJpeg), "an older picture");
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("picture.jpeg"))));
}

// Writes through the image writer; a picture 11 pixels wide waits at the gate first, so that a
// later save comes while it is still being written.
class GatedWriter {
public:
    static constexpr int kHeldWidth = 11;

    // Start is noted before the gate and end after the file is written, so the event list shows
    // whether one write began inside another. Nothing is on disk yet while a picture waits at the
    // gate.
    bool operator()(const QImage& image, const QString& path, QString* error) {
        Note(u"start "_qs + QString::number(image.width()));
        if (image.width() == kHeldWidth)
            gate_.acquire();
        const bool written = WriteImageFile(image, path, error);
        Note(u"end "_qs + QString::number(image.width()));
        return written;
    }
    // Lets one held picture through. The semaphore keeps the permit if nobody is waiting yet, so
    // it does not matter whether the writer has reached the gate when this is called.
    void open() { gate_.release(); }
    QStringList events() const {
        // The list is copied for the caller while the lock is still held, because a write may be
        // adding events at the same time.
        const QMutexLocker locker(&lock_);
        return events_;
    }

private:
    void Note(const QString& event) {
        const QMutexLocker locker(&lock_);
        events_.append(event);
    }

    QSemaphore gate_;
    mutable QMutex lock_;
    QStringList events_;
};

TEST_F(ImageSaveAsTest, savesToOneFileLandInTheOrderTheyWereAskedFor) {
    // The folder must exist for the spelling sub/../b.png to lead anywhere on the file system.
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    const struct {
        const char* name;
        QString first;  // saved first, held while it is written
        QString second; // saved while the first is still being written
        MessageAnswer answer;
        bool sameFile;
    } cases[] = {
        {"the same name", folder.file(u"a.png"_qs), folder.file(u"a.png"_qs), MessageAnswer::Yes, true},
        {"another spelling", folder.file(u"b.png"_qs), folder.file(u"sub/../b.png"_qs), MessageAnswer::Yes,
         true},
        {"a link to it", folder.file(u"c.png"_qs), folder.file(u"c-link.png"_qs), MessageAnswer::Yes, true},
        {"not replaced", folder.file(u"d.png"_qs), folder.file(u"d.png"_qs), MessageAnswer::No, true},
        {"another file", folder.file(u"e.png"_qs), folder.file(u"f.png"_qs), MessageAnswer::Yes, false},
    };
    // The link is made before c.png exists. The held writer has not created the file by the time
    // of the second save either, so the two names must be matched through a link whose target is
    // absent.
    ASSERT_TRUE(QFile::link(folder.file(u"c.png"_qs), folder.file(u"c-link.png"_qs)));
    // Shared because std::function needs a callable that can be copied, which the semaphore and
    // the mutex do not allow. Copies of the lambda then use one gate and one event list.
    auto writer = std::make_shared<GatedWriter>();
    saveAs->setWriter([writer](const QImage& image, const QString& path, QString* error) {
        return (*writer)(image, path, error);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One writer serves all the cases, so each case looks only at the events added after this
        // point.
        const qsizetype eventsBefore = writer->events().size();
        messages.shown.clear();
        messages.answers = {c.answer};
        QSignalSpy finished(saveAs.get(), &ImageSaveAs::finished);
        Answer(c.first, u"PNG Image File (*.png)"_qs);
        ASSERT_TRUE(saveAs->SaveImageAs(Quarters(GatedWriter::kHeldWidth, 8), nullptr));
        Answer(c.second, u"PNG Image File (*.png)"_qs);
        const bool secondSaved = c.answer == MessageAnswer::Yes;
        // Answering No makes SaveImageAs return false, and the picture 12 pixels wide is never
        // written.
        EXPECT_EQ(saveAs->SaveImageAs(Quarters(12, 8), nullptr), secondSaved);
        if (c.sameFile) {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Confirmation);
            EXPECT_EQ(messages.shown[0].text, QFileInfo(c.second).fileName() +
                                                  u" is still being saved.\nDo you want to replace it?"_qs);
        } else {
            EXPECT_TRUE(messages.shown.isEmpty());
            // Another file does not wait for the first.
            ASSERT_TRUE(finished.wait(60'000));
            // The gate is still closed here, so the save that has finished can only be the second
            // one.
            EXPECT_EQ(finished.at(0).at(0).toString(), c.second);
        }
        // Opened only after the second save was asked for, which guarantees that the two requests
        // overlap.
        writer->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return saveAs->running() == 0; }, 60'000));

        const QStringList events = writer->events().mid(eventsBefore);
        if (c.sameFile && secondSaved) {
            // The second write starts after the first has ended. Interleaved events such as start
            // 11, start 12 would mean that both wrote to one file at once.
            EXPECT_EQ(events, (QStringList{u"start 11"_qs, u"end 11"_qs, u"start 12"_qs, u"end 12"_qs}));
            ASSERT_EQ(finished.size(), 2);
            EXPECT_EQ(finished.at(0).at(0).toString(), c.first);
            EXPECT_EQ(finished.at(1).at(0).toString(), c.second);
        }
        // The later picture wins when it replaces the first: the same name answered with Yes ends
        // 12 wide. Answered with No, or saved to another file, the first path keeps the picture 11
        // wide.
        const int expectedWidth = c.sameFile && secondSaved ? 12 : GatedWriter::kHeldWidth;
        EXPECT_EQ(QImage(c.first).width(), expectedWidth);
        for (const RecordedMessages::Entry& shown : messages.shown)
            EXPECT_NE(shown.kind, MessageKind::Error) << shown.text.toStdString();
    }
}

} // namespace
} // namespace lumora::test
