/*
 * Drives the thumbnail window TForm13 through its own widgets and compares its size, exports,
 * printouts and messages with values worked out separately. The fixture writes a screenshot, and
 * Open builds a window whose outside services are replaced by lambdas that record into the
 * fixture. Saved pictures, opened addresses and messages therefore land in members that the tests
 * read after each click. Expected exports come from ReduceImage applied to the same screenshot.
 * Printing is checked twice: once through a real PDF rendered back to pixels, and once through a
 * paint engine that can fail at the end of the job.
 */
#include "common/imageresample.h"
#include "common/usermessages.h"
#include "tests/images/testimages.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempfolder.h"
#include "workbench/images/thumbnail/tform13.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lumora::test {
namespace {

class ThumbnailWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At 1024 x 768 the proportion is 4 to 3, on which the sizes in the tests rest. PNG loses
        // nothing, so this copy in memory can be compared pixel by pixel with what the window
        // exports.
        screenshot = Gradient(1024, 768);
        ASSERT_TRUE(screenshot.save(folder.file(QStringLiteral("K.png")), "PNG"));
    }

    // The bitmap path and the printer factory are handed over when Open runs, so a test must set
    // tempBitmap and makePrinter before calling it. printTo is read later, when the printer is set
    // up. The lambdas hold this, which works because each form is a local of its test and goes
    // before the fixture does.
    std::unique_ptr<TForm13> Open(const QString& name = QStringLiteral("K.png")) {
        ThumbnailServices services;
        services.messages = &messages;
        services.saveImageAs = [this](const QImage& image, QWidget*) {
            saved.append(image);
        };
        services.setUpPrinter = [this](QPrinter& printer, QWidget*) {
            // There are three outcomes: a printer from makePrinter is accepted unchanged, a path
            // in printTo turns the job into a PDF file, and with neither the result is false, as
            // when a user cancels.
            if (makePrinter)
                return true; // the test's own printer, confirmed as it is
            if (!printTo.isEmpty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(printTo);
            }
            return !printTo.isEmpty();
        };
        services.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        services.tempBitmapPath = tempBitmap;
        services.makePrinter = makePrinter;
        auto form = std::make_unique<TForm13>(services);
        created = form->FormCreate(folder.file(name));
        form->show();
        return form;
    }

    // The area-average reduction of the screenshot at the size of a preview.
    QImage Reduced(QSize size) const {
        QImage reduced(size, QImage::Format_RGB888);
        EXPECT_TRUE(ReduceImage(screenshot, reduced));
        return reduced;
    }

    // The folder has to stay declared before tempBitmap, whose initialiser calls folder.file:
    // members are initialised in the order of their declaration.
    TempFolder folder;
    QImage screenshot;
    RecordedMessages messages;
    QList<QImage> saved;
    QList<QUrl> opened;
    QString printTo;
    QString tempBitmap = folder.file(QStringLiteral("tmp_thumb.bmp"));
    std::function<std::unique_ptr<QPrinter>()> makePrinter;
    bool created = false;
};

TEST_F(ThumbnailWindowTest, opensAtAThirdOfTheWidthAndFollowsTheTrackBar) {
    auto form = Open();
    ASSERT_TRUE(created);
    EXPECT_EQ(form->windowTitle(), u"Thumbnail:"_qs);
    // The bar opens at 1024 * 2 / 3 = 682, which leaves a width of 1024 - 682 = 342. The height is
    // 342 * 3 / 4 = 256.5, cut to 256, and the picture inside the frame is 2 pixels smaller each
    // way.
    EXPECT_EQ(form->frameSize(), QSize(342, 256));
    EXPECT_EQ(form->Panel4->size(), QSize(342, 256));
    EXPECT_EQ(form->Image1->size(), QSize(340, 254));
    EXPECT_EQ(form->previewBitmapSize(), QSize(340, 254));
    EXPECT_EQ(form->Label1->text(), u"342 x 256"_qs);
    EXPECT_EQ(form->TrackBar1->maximum(), 1024);
    EXPECT_EQ(form->TrackBar1->value(), 682);
    EXPECT_EQ(form->Edit2->value(), 342);
    EXPECT_EQ(form->Edit3->value(), 256);
    EXPECT_EQ(form->Edit2->maximum(), 1024);
    EXPECT_EQ(form->Edit3->maximum(), 768);
    // The preview shows the picture: its top left is dark red-blue, its bottom right light.
    EXPECT_LT(qGreen(form->previewBitmap().pixel(2, 2)), 20);
    // Green in Gradient grows from top to bottom: row 251 of 254 is close to 253 and row 2 close
    // to 2, so the limits of 230 and 20 leave room for the smoothing of the preview.
    EXPECT_GT(qGreen(form->previewBitmap().pixel(337, 251)), 230);
    SaveScreenshot(*form, QStringLiteral("thumbnail-window.png"));

    // The far right would give a width of 1024 - 1024 = 0; both sides are held at 1, for the frame
    // and for the bitmap in it.
    form->TrackBar1->setValue(1024);
    EXPECT_EQ(form->frameSize(), QSize(1, 1));
    EXPECT_EQ(form->previewBitmapSize(), QSize(1, 1));
    EXPECT_EQ(form->Label1->text(), u"1 x 1"_qs);
    // The width is 1024 - 1 = 1023, and 1023 * 3 / 4 = 767.25 gives a height of 767.
    form->TrackBar1->setValue(1);
    EXPECT_EQ(form->frameSize(), QSize(1023, 767));
    EXPECT_EQ(form->Edit2->value(), 1023);
    EXPECT_EQ(form->Edit3->value(), 767);
    EXPECT_EQ(form->previewBitmapSize(), QSize(1021, 765));
    // Larger than the visible area: the frame starts at the top left.
    EXPECT_EQ(form->Panel4->pos(), QPoint(0, 0));
    SaveScreenshot(*form, QStringLiteral("thumbnail-window-large.png"));
}

TEST_F(ThumbnailWindowTest, typingAWidthKeepsTheProportionsAndMovesTheTrackBar) {
    auto form = Open();
    form->Edit2->setFocus();
    form->Edit2->selectAll();
    QTest::keyClicks(form->Edit2, QStringLiteral("500"));
    // The height follows as 500 * 3 / 4 = 375, and the bar moves to 1024 - 500 = 524.
    EXPECT_EQ(form->frameSize(), QSize(500, 375));
    EXPECT_EQ(form->Edit3->value(), 375);
    EXPECT_EQ(form->TrackBar1->value(), 524);
    EXPECT_EQ(form->Label1->text(), u"500 x 375"_qs);
    // Beyond the maximum the box does not go.
    form->Edit3->setFocus();
    form->Edit3->selectAll();
    QTest::keyClicks(form->Edit3, QStringLiteral("9999"));
    // How many of the typed digits the box accepts is left open. What must hold is that the value
    // stays within the screenshot's height and that the frame agrees with both boxes.
    EXPECT_LE(form->Edit3->value(), 768);
    EXPECT_EQ(form->frameSize().height(), form->Edit3->value());
    EXPECT_EQ(form->frameSize().width(), form->Edit2->value());
}

TEST_F(ThumbnailWindowTest, saveWritesTheAreaAverageOfThePreviewSizeMadeOnlyOnce) {
    auto form = Open();
    form->BtnThumb4->click();
    form->BtnThumb4->click();
    ASSERT_EQ(saved.size(), 2);
    // Two clicks and one computation: the second save reuses the image made by the first.
    EXPECT_EQ(form->exportsComputed(), 1);
    EXPECT_EQ(saved[0], Reduced(QSize(340, 254)));
    EXPECT_EQ(saved[1], saved[0]);
    // Copy uses the same export image.
    form->BtnThumb2->click();
    // QImage calls pictures of different formats unequal, so the clipboard's image is brought to
    // the format of the export before the comparison.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), saved[0]);
    EXPECT_EQ(form->exportsComputed(), 1);

    // The picture inside the frame is what is saved: a frame of 400 x 300 saves 398 x 298.
    form->Edit2->setValue(400);
    EXPECT_EQ(form->Label1->text(), u"400 x 300"_qs);
    form->BtnThumb4->click();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[2], Reduced(QSize(398, 298)));
}

TEST_F(ThumbnailWindowTest, originalSizeExportsTheFullScreenshotUntilASizeIsChosenAgain) {
    auto form = Open();
    form->BtnThumb4->click(); // an export image of 340 x 254
    form->CheckBox1->click();
    EXPECT_FALSE(form->Edit2->isEnabled());
    EXPECT_FALSE(form->Edit3->isEnabled());
    EXPECT_EQ(form->frameSize(), QSize(1024, 768));
    EXPECT_EQ(form->Label1->text(), u"1024 x 768"_qs);
    // By the bar's own rule position 1 means a width of 1023, yet the frame is the full 1024 here,
    // so with the box ticked the size cannot be worked out from the bar.
    EXPECT_EQ(form->TrackBar1->value(), 1);
    form->BtnThumb4->click();
    ASSERT_EQ(saved.size(), 2);
    // The full screenshot comes out, not one 2 pixels smaller each way as with a chosen size.
    EXPECT_EQ(saved[1], screenshot);

    // Back to the first size: the export image is made for it again, not the full picture.
    form->CheckBox1->click();
    EXPECT_TRUE(form->Edit2->isEnabled());
    // Position 682 gives the width of 342 again, the size exported before the box was ticked. An
    // export kept from either earlier step must not be mixed up with the one wanted now.
    form->TrackBar1->setValue(682);
    form->BtnThumb4->click();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[2], Reduced(QSize(340, 254)));
}

TEST_F(ThumbnailWindowTest, openWritesTheThumbnailAsBitmapAndHandsItToTheDesktop) {
    auto form = Open();
    // The command is picked by position; the order it relies on is fixed by
    // theMenuOfThePreviewHasTheFourCommands.
    form->popupMenu()->actions().at(0)->trigger(); // "Open"
    ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(tempBitmap)});
    EXPECT_EQ(QImage(tempBitmap).convertToFormat(QImage::Format_RGB888), Reduced(QSize(340, 254)));

    // A bitmap that cannot be written is reported, and no older file is opened in its place.
    tempBitmap = folder.file(QStringLiteral("gone/tmp_thumb.bmp"));
    // The first window was given the old path, so the changed one needs a new window. Clearing
    // opened then makes sure that an address found below could only come from this second attempt.
    auto second = Open();
    opened.clear();
    second->BtnThumb1->click();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith(u"The folder does not exist: "_qs));
}

TEST_F(ThumbnailWindowTest, aScreenshotThatCannotBeReadIsReportedAndTheWindowStaysShut) {
    folder.write(QStringLiteral("broken.png"), "not a picture");
    auto form = Open(QStringLiteral("broken.png"));
    // Open shows the form in either case, so the refusal is read from FormCreate's result.
    EXPECT_FALSE(created);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, u"Error..."_qs);
    EXPECT_TRUE(
        messages.shown[0].text.startsWith(u"The screenshot file cannot be read as a PNG picture: "_qs));
}

TEST_F(ThumbnailWindowTest, theMenuOfThePreviewHasTheFourCommands) {
    auto form = Open();
    QStringList captions;
    for (const QAction* action : form->popupMenu()->actions())
        captions.append(action->text());
    EXPECT_EQ(captions, QStringList({u"Open"_qs, u"Copy to Clipboard"_qs, u"Print"_qs, u"Save to File"_qs}));
    EXPECT_EQ(form->BtnThumb1->text(), u"    Open    "_qs);
    EXPECT_EQ(form->BtnThumb2->text(), u"    Copy     "_qs);
    EXPECT_EQ(form->BtnThumb3->text(), u"    Print     "_qs);
    EXPECT_EQ(form->BtnThumb4->text(), u"   Save    "_qs);
}

// The bounding box of what is not white on a rendered page.
QRect InkBox(const QImage& page) {
    // Uniting a null rectangle with a pixel gives that pixel, so the box starts at the first dark
    // one found. A blank page leaves it null. The limit of 250 lets almost white pixels count as
    // paper.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(ThumbnailWindowTest, aThumbnailWiderThanThePageIsPrintedAtThePageWidth) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // A missing tool fails the test instead of skipping it, so the printed page cannot go
    // unchecked unnoticed.
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm is missing: scripts/install-deps.sh installs poppler-utils";
    // A dark picture, so that its edges show on white paper.
    QImage dark(1024, 768, QImage::Format_RGB888);
    dark.fill(QColor(20, 40, 90));
    ASSERT_TRUE(dark.save(folder.file(QStringLiteral("dark.png")), "PNG"));
    printTo = folder.file(QStringLiteral("page.pdf"));
    auto form = Open(QStringLiteral("dark.png"));
    form->CheckBox1->click(); // 1024 pixels at the screen's resolution: wider than A4 or Letter
    form->BtnThumb3->click();

    QProcess render;
    // The page is rendered at 40 pixels per inch, the factor used in the checks below. With
    // -singlefile the output is named page.png, without a page number.
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), printTo, folder.file(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60'000));
    ASSERT_EQ(render.exitCode(), 0);
    const QImage page(folder.file(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    SaveScreenshot(page, QStringLiteral("thumbnail-printed-page.png"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A fresh PDF printer supplies the default page and margins in inches, so the test holds for
    // A4 and Letter alike.
    const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Inch);
    const QRect ink = InkBox(page);
    // The full printable width at 40 pixels per inch, the height in the picture's proportion,
    // centred on the page's height.
    EXPECT_NEAR(ink.width(), printable.width() * 40, 2);
    EXPECT_NEAR(double(ink.width()) / ink.height(), 1024.0 / 768.0, 0.02);
    // The rendered image covers the whole sheet, so the top margin is added to half the printable
    // height. The tolerance of 2 pixels takes up rounding at this low resolution.
    EXPECT_NEAR(ink.center().y(), (printable.top() + printable.height() / 2) * 40, 2);
}

// A printer that takes the page and then cannot finish the job, as a spooler that refuses it at
// the end: its painting starts, and only the end fails.
class JobFailingEngine final : public QPaintEngine, public QPrintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    // QPainter::end passes this result on, which is how a job that drew normally can still be
    // reported as failed.
    bool end() override {
        ended = true;
        return !failAtEnd;
    }
    void updateState(const QPaintEngineState&) override {}
    // Both ways of drawing set the same flag, so the test does not depend on whether the window
    // prints a pixmap or an image.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { drewPicture = true; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        drewPicture = true;
    }
    Type type() const override { return QPaintEngine::User; }

    void setProperty(PrintEnginePropertyKey, const QVariant&) override {}
    QVariant property(PrintEnginePropertyKey) const override { return {}; }
    bool newPage() override { return true; }
    bool abort() override { return true; }
    // The figures have to agree with one another: 2400 pixels at 300 per inch are 8 inches, or 203
    // millimetres.
    int metric(QPaintDevice::PaintDeviceMetric metric) const override {
        switch (metric) {
        case QPaintDevice::PdmWidth:
        case QPaintDevice::PdmHeight:
            return 2400;
        case QPaintDevice::PdmWidthMM:
        case QPaintDevice::PdmHeightMM:
            return 203;
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return 300;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            // Qt divides this value by the same scale, so the ratio comes out as 1.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }

    bool failAtEnd = true;
    bool drewPicture = false;
    bool ended = false;
};

class EngineTestPrinter final : public QPrinter {
public:
    // QPrinter does not take ownership of engines set this way, so the engine must outlive the
    // printer.
    explicit EngineTestPrinter(JobFailingEngine& engine) { setEngines(&engine, &engine); }
};

TEST_F(ThumbnailWindowTest, aPrintJobThatCannotFinishIsReportedAndOneThatFinishesIsNot) {
    // The second pass is the counter-check: the same engine and the same click, with a job that
    // finishes, must give no message.
    for (const bool failAtEnd : {true, false}) {
        SCOPED_TRACE(failAtEnd ? "the job fails at its end" : "the job finishes");
        // Declared before the form, the engine is destroyed after it and so outlasts any printer
        // the form still holds.
        JobFailingEngine engine;
        engine.failAtEnd = failAtEnd;
        makePrinter = [&engine] {
            return std::make_unique<EngineTestPrinter>(engine);
        };
        messages.shown.clear();
        auto form = Open();
        form->BtnThumb3->click();
        // Drawing and ending are required in both passes, so the message in the first can be put
        // down to the failed end and not to a job that never started.
        EXPECT_TRUE(engine.drewPicture);
        EXPECT_TRUE(engine.ended);
        if (failAtEnd) {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
            EXPECT_EQ(messages.shown[0].caption, u"Error..."_qs);
            EXPECT_EQ(messages.shown[0].text,
                      u"The thumbnail could not be printed: the print job did not finish."_qs);
        } else {
            EXPECT_TRUE(messages.shown.isEmpty());
        }
    }
}

} // namespace
} // namespace lumora::test
