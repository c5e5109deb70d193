#include "workbench/images/thumbnail/tform13.h"

#include "common/imageresample.h"
#include "common/usermessages.h"
#include "workbench/images/imagelimits.h"
#include "workbench/images/imagewriter.h"
#include "workbench/images/screenshotfile.h"
#include "workbench/images/thumbnailgeometry.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>
#include <algorithm>

namespace lumora {

namespace {

// Closes the window's update guard for its lifetime, so that controls changed by the window do not
// call their handlers back.
class UpdateGuard {
public:
    explicit UpdateGuard(bool& guard) : guard_(guard) { guard_ = true; }
    ~UpdateGuard() { guard_ = false; }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    bool& guard_;
};

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TForm13::TForm13(ThumbnailServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    BuildLayout();
    if (parent)
        move(parent->geometry().center() - rect().center());
}

TForm13::~TForm13() = default;

bool TForm13::FormCreate(const QString& screenshotPath) {
    QString error;
    if (!ReadScreenshot(screenshotPath, full_, &error)) {
        services_.messages->error(error);
        return false;
    }
    export_ = QImage(1, 1, QImage::Format_RGB888);
    export_.fill(Qt::white);
    exportSize_ = QSize(0, 0);
    const int width = full_.width();
    const int height = full_.height();
    // The double picture only sharpens the preview of large thumbnails; a picture so large that its
    // double would be beyond the limit does without it.
    if (!IsTooLargeImage(QSize(width * 2, height * 2)))
        double_ = full_.scaled(width * 2, height * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    preview_ = full_;
    aspect_ = ThumbnailAspect(full_.size());
    maxWidth_ = width;
    {
        const UpdateGuard guard(updating_);
        Edit2->setMaximum(width);
        Edit3->setMaximum(height);
        TrackBar1->setRange(1, width);
        TrackBar1->setValue(width * 2 / 3);
    }
    // The track bar rule sets the first size: about a third of the full width.
    TrackBar1Change();
    return true;
}

void TForm13::TrackBar1Change() {
    if (updating_)
        return;
    const UpdateGuard guard(updating_);
    ShowSize(ThumbnailSizeForTrackBar(TrackBar1->maximum(), TrackBar1->value(), aspect_));
    RedrawPreview();
    Edit2->setValue(frame_.width());
    Edit3->setValue(frame_.height());
}

void TForm13::Edit2Change() {
    if (updating_)
        return;
    const UpdateGuard guard(updating_);
    const QSize size = ThumbnailSizeForWidth(Edit2->value(), aspect_);
    Edit3->setValue(size.height());
    TrackBar1->setValue(maxWidth_ - size.width());
    ShowSize(size);
    RedrawPreview();
}

void TForm13::Edit3Change() {
    if (updating_)
        return;
    const UpdateGuard guard(updating_);
    const QSize size = ThumbnailSizeForHeight(Edit3->value(), aspect_);
    Edit2->setValue(size.width());
    TrackBar1->setValue(maxWidth_ - size.width());
    ShowSize(size);
    RedrawPreview();
}

void TForm13::CheckBox1Click() {
    for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                             static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3)})
        control->setEnabled(!CheckBox1->isChecked());
    if (!CheckBox1->isChecked())
        return;
    // The export image is the full picture now; it counts as made for that size, so that a later
    // thumbnail size makes its own again.
    export_ = full_;
    exportSize_ = full_.size();
    ShowInPreview(full_);
    const UpdateGuard guard(updating_);
    Edit2->setValue(full_.width());
    Edit3->setValue(full_.height());
    TrackBar1->setValue(1);
    ShowSize(full_.size());
}

void TForm13::ShowSize(QSize size) {
    frame_ = size;
    Label1->setText(QString::number(size.width()) + u" x " + QString::number(size.height()));
    Label1->adjustSize();
    PlaceFrame();
}

void TForm13::PlaceFrame() {
    const QPoint at = ThumbnailFramePosition(Panel2->size(), Panel3->height(), frame_);
    Panel4->setGeometry(QRect(at, frame_));
    Image1->setGeometry(QRect(QPoint(1, 1), ThumbnailPreviewSize(frame_)));
    FitScrollContent();
}

void TForm13::FitScrollContent() {
    const QSize visible = ScrollBox1->viewport()->size();
    const QRect frame = Panel4->geometry();
    ScrollContent->resize(std::max(visible.width(), frame.right() + 1),
                          std::max(visible.height(), frame.bottom() + 1));
}

void TForm13::PlaceTrackBar() {
    TrackBar1->setGeometry(8, 4, std::max(Panel3->width() - 16, 1), 30);
    Label1->move(Panel3->width() / 2 - 25, 38);
}

void TForm13::Panel2Resize() {
    PlaceFrame();
    PlaceTrackBar();
}

void TForm13::RedrawPreview() {
    const QSize size = ThumbnailPreviewSize(frame_);
    const PreviewFilter filter = PreviewFilterFor(size, aspect_);
    const QImage& source = filter.fromDouble && !double_.isNull() ? double_ : full_;
    QImage preview(size, QImage::Format_RGB888);
    // The filters need a source of at least 3 x 3 pixels; a tinier screenshot is stretched.
    if (!ResampleFast(filter.mode, source, preview))
        preview = full_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ShowInPreview(preview);
}

void TForm13::ShowInPreview(const QImage& image) {
    preview_ = image;
    Image1->setPixmap(QPixmap::fromImage(image));
}

// The export image has the size of the picture the preview shows: the inside of the frame, two
// pixels narrower and lower than the size in the boxes ("400 x 300" exports 398 x 298), so that
// what is saved, copied or printed is what was seen. "Original Size" exports the full picture.
void TForm13::MakeExportImage(bool showAlways) {
    bool made = false;
    if (preview_.width() != full_.width() && preview_.height() != full_.height() &&
        preview_.size() != exportSize_) {
        const WaitCursor wait;
        exportSize_ = preview_.size();
        QImage reduced(exportSize_, QImage::Format_RGB888);
        if (ReduceImage(full_, reduced)) {
            export_ = reduced;
            ++exportsComputed_;
            made = true;
        }
    }
    if (made || showAlways)
        ShowInPreview(export_);
}

void TForm13::BtnThumb1Click() {
    MakeExportImage(true);
    QString error;
    if (!WriteImageFile(export_, services_.tempBitmapPath, ImageFileType::Bmp, &error)) {
        services_.messages->error(error);
        return;
    }
    services_.openUrl(QUrl::fromLocalFile(services_.tempBitmapPath));
}

void TForm13::BtnThumb2Click() {
    MakeExportImage(true);
    QGuiApplication::clipboard()->setImage(export_);
}

void TForm13::BtnThumb3Click() {
    MakeExportImage(true);
    const std::unique_ptr<QPrinter> printer = services_.makePrinter
                                                  ? services_.makePrinter()
                                                  : std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!services_.setUpPrinter(*printer, this))
        return;
    QPainter painter;
    if (!painter.begin(printer.get())) {
        services_.messages->error(QStringLiteral("The printer could not be started."));
        return;
    }
    const QRect target = PrintedPictureRect(export_.size(), QSize(printer->width(), printer->height()),
                                            QSize(printer->logicalDpiX(), printer->logicalDpiY()),
                                            QSize(logicalDpiX(), logicalDpiY()));
    painter.drawImage(target, export_);
    // The job is handed to the printer only here: a spooler that refuses it, or a file that
    // cannot be written, shows at the end.
    if (!painter.end())
        services_.messages->error(
            QStringLiteral("The thumbnail could not be printed: the print job did not finish."));
}

void TForm13::BtnThumb4Click() {
    MakeExportImage(false);
    services_.saveImageAs(export_, this);
}

bool TForm13::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == Panel2)
            Panel2Resize();
        else if (watched == Panel3)
            PlaceTrackBar();
        else
            FitScrollContent();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm13::done(int result) {
    double_ = QImage();
    export_ = QImage();
    QDialog::done(result);
}

} // namespace lumora
