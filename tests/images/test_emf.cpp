// Enhanced metafiles checked two ways: against the published record layout, and by LibreOffice,
// which reads them with a parser of its own and turns them into PNG.
#include "tests/images/testimages.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempfolder.h"
#include "workbench/images/emfencoder.h"
#include "workbench/images/imagewriter.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

constexpr quint32 kEmrHeader = 1;
constexpr quint32 kEmrEof = 14;
constexpr quint32 kEmrStretchDiBits = 81;

// Copies the bytes, so the position need not be aligned. There is no bounds check: four bytes must
// be left from the given position.
quint32 U32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
qint32 I32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

// Positions inside a record are counted from its offset, so a field is read at offset plus its
// place in the record.
struct EmfRecord {
    quint32 type = 0;
    qsizetype offset = 0;
    quint32 size = 0;
};

// Walks the records as the format lays them out: each starts with its type and size, sizes are
// multiples of 4, and the records fill the file exactly.
std::vector<EmfRecord> Records(const QByteArray& file) {
    std::vector<EmfRecord> records;
    qsizetype at = 0;
    // Eight bytes are needed to read a type and a size. A shorter tail ends the loop and is caught
    // by the comparison with the file size below.
    while (at + 8 <= file.size()) {
        const EmfRecord r{U32(file, at), at, U32(file, at + 4)};
        EXPECT_GE(r.size, 8u);
        EXPECT_EQ(r.size % 4, 0u);
        // Stopping is necessary: a size of 0 would keep the walk at the same place for ever, and a
        // size past the end would make later reads leave the buffer.
        if (r.size < 8 || at + r.size > file.size()) {
            ADD_FAILURE() << "record at " << at << " runs past the end";
            break;
        }
        records.push_back(r);
        at += r.size;
    }
    EXPECT_EQ(at, file.size());
    return records;
}

// The picture of a STRETCHDIBITS record with a 24-bit uncompressed bitmap.
QImage DibOf(const QByteArray& file, const EmfRecord& r) {
    // Both offsets in the record count from the start of the record and not from the start of the
    // file.
    const qsizetype bmi = r.offset + U32(file, r.offset + 48);
    const qsizetype bits = r.offset + U32(file, r.offset + 56);
    // These checks use EXPECT because the ASSERT macros return without a value, which a function
    // returning a QImage cannot do.
    EXPECT_EQ(U32(file, bmi), 40u) << "bitmap header size";
    const int width = I32(file, bmi + 4);
    const int height = I32(file, bmi + 8);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + bmi + 14), 24) << "bits per pixel";
    EXPECT_EQ(U32(file, bmi + 16), 0u) << "compression";
    const int rows = std::abs(height);
    // Rows are padded to a multiple of 4 bytes. A width of 37 gives 111 bytes of colour, and (111
    // + 3) / 4 * 4 makes that 112.
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    EXPECT_LE(bits + stride * rows, r.offset + r.size);
    QImage image(width, rows, QImage::Format_RGB888);
    for (int y = 0; y < rows; ++y) {
        // A positive height lists the rows from the bottom up.
        const char* row = file.constData() + bits + stride * (height > 0 ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uchar*>(row + 3 * x);
            // The bitmap stores each pixel as blue, green, red, hence the reversed order.
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    }
    return image;
}

TEST(EncodeEmf, theFileFollowsThePublishedLayoutAndHoldsThePictureAtItsOrigin) {
    TempFolder folder;
    const QImage picture = Quarters(37, 21);
    const QString path = folder.file(QStringLiteral("picture.emf"));
    ASSERT_TRUE(WriteImageFile(picture, path));
    const QByteArray file = ReadAll(path);
    const std::vector<EmfRecord> records = Records(file);
    // The header, one picture record and the end record. The test must stop here on any other
    // count, since it goes on to index all three.
    ASSERT_EQ(records.size(), 3u);

    const EmfRecord& header = records[0];
    EXPECT_EQ(header.type, kEmrHeader);
    EXPECT_EQ(U32(file, 40), 0x464D4520u) << "signature";
    EXPECT_EQ(U32(file, 44), 0x10000u) << "version";
    EXPECT_EQ(U32(file, 48), static_cast<quint32>(file.size())) << "bytes";
    EXPECT_EQ(U32(file, 52), 3u) << "records";
    EXPECT_GE(qFromLittleEndian<quint16>(file.constData() + 56), 1) << "handles";
    // Bounds in pixels, frame in hundredths of a millimetre at 96 pixels per inch.
    EXPECT_EQ((std::vector<qint32>{I32(file, 8), I32(file, 12), I32(file, 16), I32(file, 20)}),
              (std::vector<qint32>{0, 0, 36, 20}));
    // The edges are inclusive, so 37 pixels run from 0 to 36 and the frame is one unit short in
    // the same way. At 96 pixels per inch, 37 * 2540 / 96 is cut to 978 and gives 977; for the
    // height 21 * 2540 / 96 is cut to 555 and gives 554.
    EXPECT_EQ(I32(file, 32), 37 * 2540 / kEmfPixelsPerInch - 1);
    EXPECT_EQ(I32(file, 36), 21 * 2540 / kEmfPixelsPerInch - 1);

    const EmfRecord& stretch = records[1];
    ASSERT_EQ(stretch.type, kEmrStretchDiBits);
    const qsizetype s = stretch.offset;
    EXPECT_EQ(
        (std::vector<qint32>{I32(file, s + 24), I32(file, s + 28), I32(file, s + 72), I32(file, s + 76)}),
        (std::vector<qint32>{0, 0, 37, 21}))
        << "drawn at 0,0 at its own size";
    // The source rectangle has the same size as the destination checked above, so the picture is
    // drawn without scaling.
    EXPECT_EQ(
        (std::vector<qint32>{I32(file, s + 32), I32(file, s + 36), I32(file, s + 40), I32(file, s + 44)}),
        (std::vector<qint32>{0, 0, 37, 21}))
        << "the whole bitmap";
    EXPECT_EQ(U32(file, s + 68), 0x00CC0020u) << "copied as it is";
    EXPECT_EQ(DibOf(file, stretch), picture);

    const EmfRecord& end = records[2];
    EXPECT_EQ(end.type, kEmrEof);
    EXPECT_EQ(U32(file, end.offset + end.size - 4), end.size) << "the end record repeats its size last";
}

// LibreOffice converts in a profile of its own, so that a running office is not disturbed.
QImage ConvertWithLibreOffice(const QString& emf, const TempFolder& work) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A missing program fails the test and does not skip it, so the check cannot drop out
    // unnoticed.
    if (office.isEmpty()) {
        ADD_FAILURE() << "soffice is missing: scripts/install-deps.sh installs libreoffice-draw-nogui";
        return {};
    }
    QProcess process;
    // The program's error output joins its normal output, so the failure message below contains
    // both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(office, {u"-env:UserInstallation=file://"_qs + work.file(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"),
                           QStringLiteral("--convert-to"), QStringLiteral("png"), QStringLiteral("--outdir"),
                           work.file(QStringLiteral("out")), emf});
    // This is also false when the program could not be started, so that case ends here too.
    if (!process.waitForFinished(180'000)) {
        process.kill();
        ADD_FAILURE() << "LibreOffice did not finish";
        return {};
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    // The converted file takes the base name of the metafile: quarters.emf becomes
    // out/quarters.png. If it is missing the image is null, which the caller checks.
    return QImage(work.file(QStringLiteral("out/") + QFileInfo(emf).completeBaseName() + u".png"));
}

TEST(EncodeEmf, libreOfficeDrawsThePictureTheRightWayRound) {
    TempFolder work;
    const QImage picture = Quarters(240, 160);
    const QString path = work.file(QStringLiteral("quarters.emf"));
    ASSERT_TRUE(WriteImageFile(picture, path));
    const QImage drawn = ConvertWithLibreOffice(path, work);
    ASSERT_FALSE(drawn.isNull());
    SaveScreenshot(drawn, QStringLiteral("export-emf-libreoffice.png"));
    // Draw puts the picture on a page; at 96 pixels per inch it keeps its size in pixels.
    QRect box;
    // Finds the smallest rectangle around everything darker than near-white, which separates the
    // picture from the page. The box starts out null, and uniting a null rectangle with a pixel
    // gives just that pixel.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) < 245)
                box |= QRect(x, y, 1, 1);
    EXPECT_NEAR(box.width(), 240, 3);
    EXPECT_NEAR(box.height(), 160, 3);
    // The middle of each quarter.
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The remainder picks the column and the quotient the row. Quarter 2 is sampled at 1/4 of
        // the width and 3/4 of the height, about 60,120 in a picture of 240 x 160, so a mirrored
        // or upside-down drawing shows the wrong colours.
        const QRgb got = drawn.pixel(box.left() + box.width() * (quarter % 2 ? 3 : 1) / 4,
                                     box.top() + box.height() * (quarter / 2 ? 3 : 1) / 4);
        const QRgb want = QuarterColour(quarter);
        EXPECT_NEAR(qRed(got), qRed(want), 8) << "quarter " << quarter;
        EXPECT_NEAR(qGreen(got), qGreen(want), 8) << "quarter " << quarter;
        EXPECT_NEAR(qBlue(got), qBlue(want), 8) << "quarter " << quarter;
    }
}

} // namespace
} // namespace lumora::test
