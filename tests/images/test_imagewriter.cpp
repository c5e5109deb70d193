/*
 * Writes pictures in each supported type and judges the result from outside, by reading the files
 * back and by listing the folder. The successful cases compare pixels, exactly where the format
 * keeps them and by signal-to-noise ratio where it does not. The failing cases check the reason
 * given to the user and that the folder holds the same files as before, with an older file at the
 * path left as it was.
 */
#include "tests/images/testimages.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"
#include "workbench/images/imagedifference.h"
#include "workbench/images/imagewriter.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace lumora::test {
namespace {

// The result is brought to RGB888 because comparing two QImages also compares their formats, and a
// reader may choose another one.
QImage ReadWithQt(const QString& path, const char* format) {
    QImageReader reader(path, format);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

// Hidden files are listed too, so a temporary file with a leading dot that was left behind would
// be noticed. Links to files appear as well.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(WriteImageFile, everyTypeReadsBackWithAnIndependentReader) {
    TempFolder folder;
    // Odd sizes: rows that are no multiple of 4 bytes long.
    const QImage quarters = Quarters(101, 67);
    const QImage gradient = Gradient(301, 203);

    const QString png = folder.file(QStringLiteral("a.png"));
    ASSERT_TRUE(WriteImageFile(quarters, png));
    EXPECT_EQ(ReadWithQt(png, "png"), quarters);

    const QString bmp = folder.file(QStringLiteral("a.bmp"));
    // At 101 pixels a row has 303 bytes of colour and is padded to 304. A writer that forgot the
    // padding would shear the picture.
    ASSERT_TRUE(WriteImageFile(quarters, bmp));
    EXPECT_EQ(ReadWithQt(bmp, "bmp"), quarters);
    const QByteArray bmpBytes = ReadAll(bmp);
    // The bit count occupies bytes 28 and 29, so the file has to be longer than that before it is
    // read.
    ASSERT_GT(bmpBytes.size(), 30);
    EXPECT_EQ(qFromLittleEndian<quint16>(bmpBytes.constData() + 28), 24) << "bits per pixel";

    // JPEG at quality 80 in colour: close to the source, and not grey.
    const QString jpg = folder.file(QStringLiteral("a.JPG"));
    // The type comes from the extension here, and upper case has to be accepted.
    ASSERT_TRUE(WriteImageFile(gradient, jpg));
    QImageReader jpegReader(jpg, "jpeg");
    const QImage jpeg = jpegReader.read();
    EXPECT_NE(jpeg.format(), QImage::Format_Grayscale8);
    EXPECT_GT(PeakSignalToNoise(gradient, jpeg), 30.0);

    // GIF: four colours come back exactly; many colours come back close after dithering.
    const QString gif4 = folder.file(QStringLiteral("quarters.gif"));
    ASSERT_TRUE(WriteImageFile(quarters, gif4));
    EXPECT_EQ(ReadGifWithGiflib(gif4), quarters);
    const QString gifMany = folder.file(QStringLiteral("gradient.gif"));
    ASSERT_TRUE(WriteImageFile(gradient, gifMany));
    const QImage gifRead = ReadGifWithGiflib(gifMany);
    // The pictures must have the same size before their pixels can be compared, so a difference
    // ends the test.
    ASSERT_EQ(gifRead.size(), gradient.size());
    EXPECT_GT(PeakSignalToNoise(gradient, gifRead), 30.0);

    // Nothing but the five pictures may remain, so a temporary file left after a successful write
    // fails here.
    EXPECT_EQ(FilesIn(folder.path()),
              QStringList({u"a.JPG"_qs, u"a.bmp"_qs, u"a.png"_qs, u"gradient.gif"_qs, u"quarters.gif"_qs}));
}

TEST(WriteImageFile, replacesAnExistingFileWholeWithItsPermissionsAndThroughALink) {
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("shot.png"), QByteArray(100'000, 'x'));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly));
    ASSERT_TRUE(WriteImageFile(Quarters(20, 10), path, ImageFileType::Png));
    EXPECT_EQ(ReadWithQt(path, "png"), Quarters(20, 10));
    // Group and others (the low byte of the flags) still have no access.
    EXPECT_EQ(QFile::permissions(path) & 0x00FF, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(path) & ownerOnly, ownerOnly);

    const QString link = folder.file(QStringLiteral("latest.png"));
    ASSERT_TRUE(QFile::link(path, link));
    // The new picture has to reach the file behind the link. Renaming a finished file over the
    // link's own name would turn the link into a regular file and leave shot.png with the older
    // picture.
    ASSERT_TRUE(WriteImageFile(Quarters(6, 4), link, ImageFileType::Png));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadWithQt(path, "png"), Quarters(6, 4));
    EXPECT_EQ(FilesIn(folder.path()), QStringList({u"latest.png"_qs, u"shot.png"_qs}));
}

// The path is a function because each case gets a fresh folder whose name is not known in advance,
// and because a case may have to prepare that folder first. The lambdas capture nothing, which
// lets them convert to a plain function pointer.
struct RefusedCase {
    const char* name;
    QString (*path)(const TempFolder& folder);
    const char* message; // the start of the reason
};

TEST(WriteImageFile, aRefusedFileIsExplainedAndLeavesNothingBehind) {
    const RefusedCase cases[] = {
        {"missing folder", [](const TempFolder& f) { return f.file(QStringLiteral("gone/a.png")); },
         "The folder does not exist: "},
        // sysfs takes no new files, not even from root.
        {"folder that cannot be written", [](const TempFolder&) { return QStringLiteral("/sys/a.png"); },
         "The folder cannot be written: /sys"},
        {"name too long", [](const TempFolder& f) { return f.file(QString(300, u'n') + u".png"); },
         "The file name is not allowed here: nnn"},
        {"name of a folder",
         [](const TempFolder& f) {
             // A folder already has the requested name, so no file can take its place.
             QDir(f.path()).mkdir(QStringLiteral("taken.png"));
             return f.file(QStringLiteral("taken.png"));
         },
         "The file name is not allowed here: taken.png"},
        {"unknown extension", [](const TempFolder& f) { return f.file(QStringLiteral("picture.jpeg")); },
         "The file type is unknown: picture.jpeg. Use one of .bmp, .emf, .gif, .jpg and .png."},
        {"no extension", [](const TempFolder& f) { return f.file(QStringLiteral("picture")); },
         "The file type is unknown: picture."},
    };
    for (const RefusedCase& c : cases) {
        TempFolder folder;
        // Called before the listing below, since it may change the folder, and the comparison
        // should see only what the write did.
        const QString path = c.path(folder);
        const QStringList before = FilesIn(folder.path());
        QString error;
        EXPECT_FALSE(WriteImageFile(Quarters(8, 8), path, &error)) << c.name;
        // Only the start is compared, as some messages end in a path that differs from run to run.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(FilesIn(folder.path()), before) << c.name;
    }
}

TEST(WriteImageFile, picturesTooLargeForTheLimitOrTheFormatAreRefusedUnwritten) {
    TempFolder folder;
    // One bit a pixel keeps the test's own pictures small.
    const QImage huge(8192, 30000, QImage::Format_Mono);
    QString error;
    EXPECT_FALSE(WriteImageFile(huge, folder.file(QStringLiteral("huge.png")), &error));
    EXPECT_EQ(error,
              u"The picture is too large: 8192 x 30000 pixels; at most 67,108,864 pixels can be handled."_qs);
    // Only 140,000 pixels, far below the general limit, so it is the width of 70,000 alone that
    // the GIF format refuses.
    EXPECT_FALSE(WriteImageFile(QImage(70'000, 2, QImage::Format_Mono),
                                folder.file(QStringLiteral("wide.gif")), &error));
    EXPECT_EQ(error, u"A GIF file holds at most 65,535 pixels in width and height."_qs);
    EXPECT_FALSE(WriteImageFile(QImage(), folder.file(QStringLiteral("none.bmp")), &error));
    EXPECT_EQ(error, u"There is no picture to save."_qs);
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
}

// The kernel refuses to let a file grow beyond RLIMIT_FSIZE, as a full disk does.
TEST(WriteImageFile, aDiskThatFillsUpKeepsTheOldFile) {
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("shot.bmp"), "the old picture");
    // The type is passed explicitly because one path ending in .bmp serves all four.
    for (const ImageFileType type :
         {ImageFileType::Bmp, ImageFileType::Emf, ImageFileType::Gif, ImageFileType::Png}) {
        QString error;
        bool written = true;
        {
#if defined(__SANITIZE_ADDRESS__)
            // Qt's PNG writer loses its array of row pointers when libpng gives up on a write.
            const __lsan::ScopedDisabler qtLosesItsRowPointers;
#endif
            // The picture needs far more than 4096 bytes, 360,000 for the colours alone in a
            // 24-bit bitmap, so the write is cut off partway. The surrounding block ends the
            // limit's lifetime before the checks below run.
            const FileSizeLimit limit(4096);
            written = WriteImageFile(Gradient(400, 300), path, type, &error);
        }
        EXPECT_FALSE(written) << static_cast<int>(type);
        EXPECT_EQ(error, u"There is no space left on the disk for " + path);
        // The old content must survive in full, so the target cannot be emptied or overwritten
        // before the new file is complete.
        EXPECT_EQ(ReadAll(path), "the old picture");
        EXPECT_EQ(FilesIn(folder.path()), QStringList{u"shot.bmp"_qs});
    }
}

} // namespace
} // namespace lumora::test
