#pragma once

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QUrl>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStatusBar;

namespace lumora {

class UserMessages;

// What the thumbnail window needs from the main window.
struct ThumbnailServices {
    UserMessages* messages = nullptr;
    // The main window's Save As of a picture.
    std::function<void(const QImage&, QWidget* parent)> saveImageAs;
    // Lets the user set the printer up; false when the user cancelled.
    std::function<bool(QPrinter&, QWidget* parent)> setUpPrinter;
    // The printer Print sets up; empty: the desktop's printer at its high resolution.
    std::function<std::unique_ptr<QPrinter>()> makePrinter;
    // Opens a file with the desktop's default program.
    std::function<bool(const QUrl&)> openUrl;
    // Where Open writes the thumbnail for the desktop's program: the data folder's tmp_thumb.bmp.
    QString tempBitmapPath;
    // The main window's pictures of Open, Copy, Print and Save.
    QIcon openIcon, copyIcon, printIcon, saveIcon;
};

// The thumbnail window: a thumbnail of the selected URL's screenshot at any size the user chooses
// (the track bar, the width and height boxes, or "Original Size"), previewed with the fast filters
// and opened, copied, printed or saved as the area-average reduction of the screenshot.
class TForm13 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(ThumbnailServices services, QWidget* parent = nullptr);
    ~TForm13() override;

    // Reads the screenshot and sets the window up for it. False, with the user told why, when the
    // screenshot cannot be read; the window is then not to be shown.
    bool FormCreate(const QString& screenshotPath);

    // Handlers of the controls.
    void TrackBar1Change();
    void Edit2Change(); // the width box
    void Edit3Change(); // the height box
    void CheckBox1Click();
    void Panel2Resize();
    void BtnThumb1Click(); // Open
    void BtnThumb2Click(); // Copy
    void BtnThumb3Click(); // Print
    void BtnThumb4Click(); // Save

    // What the window shows and holds, for tests.
    QSize frameSize() const { return frame_; }
    QSize previewBitmapSize() const { return preview_.size(); }
    const QImage& previewBitmap() const { return preview_; }
    const QImage& exportImage() const { return export_; }
    // How many times an export image has been computed by the area average.
    int exportsComputed() const { return exportsComputed_; }
    QMenu* popupMenu() const { return PopupMenuThumb; }

    QFrame* Panel4 = nullptr; // the frame around the preview
    QLabel* Image1 = nullptr; // the preview
    QLabel* Label1 = nullptr; // the size text
    QSlider* TrackBar1 = nullptr;
    QSpinBox* Edit2 = nullptr; // width, with its up-down
    QSpinBox* Edit3 = nullptr; // height, with its up-down
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BtnThumb1 = nullptr;
    QPushButton* BtnThumb2 = nullptr;
    QPushButton* BtnThumb3 = nullptr;
    QPushButton* BtnThumb4 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing (FormCloseQuery): the double and export images are freed.
    void done(int result) override;

private:
    void BuildLayout();
    void ShowSize(QSize size);
    void PlaceFrame();
    // The scrolled area is the visible one, or larger when the frame reaches beyond it.
    void FitScrollContent();
    void PlaceTrackBar();
    void RedrawPreview();
    // Makes the export image for the preview's size when it is not the full picture and not made
    // for that size already; shows it in the preview when it was made, or always when asked.
    void MakeExportImage(bool showAlways);
    void ShowInPreview(const QImage& image);

    ThumbnailServices services_;
    QImage full_;
    QImage double_; // the full picture stretched to twice its size; null for very large pictures
    QImage preview_;
    QImage export_;
    QSize exportSize_; // the preview size the export image was made for
    int exportsComputed_ = 0;
    double aspect_ = 1.33;
    int maxWidth_ = 800;
    QSize frame_;
    bool updating_ = false; // the window is changing its own controls

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* ScrollContent = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QMenu* PopupMenuThumb = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};

} // namespace lumora
