// The screenshot commands: open, copy and save the selected URL's screenshot, and the thumbnail
// window, from the "Screenshot " menu and from the pop-up menu of the properties pane's thumbnail.
#include "common/usermessages.h"
#include "workbench/images/saveas/imagesaveas.h"
#include "workbench/images/screenshotfile.h"
#include "workbench/images/thumbnail/tform13.h"
#include "workbench/window/icons.h"
#include "workbench/window/lumora.h"
#include "workbench/window/propertiespane.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <array>

namespace lumora {

// Connects the screenshot commands to two places, the main menu and a pop-up menu on the thumbnail
// picture, with one handler for both. BuildMenus must have run and PropertiesPane must exist
// before BuildScreenshotCommands is called. The handlers work on screenshotPath_, the file of the
// current URL, and test it again themselves because the file can change after a menu was enabled.
// Copy and Save read the image through ReadCurrentScreenshot, while Open hands the file to the
// system.
void TLumora::BuildScreenshotCommands() {
    imageSaveAs_ = new ImageSaveAs(services_.dialogs, messages_, settings_, this);

    PopupMenuSCR = new QMenu(this);
    QAction* open = PopupMenuSCR->addAction(QStringLiteral("Open"));
    QAction* copy = PopupMenuSCR->addAction(QStringLiteral("Copy to Clipboard"));
    QAction* save = PopupMenuSCR->addAction(QStringLiteral("Save to File"));
    PopupMenuSCR->addSeparator();
    QAction* thumbnail = PopupMenuSCR->addAction(QStringLiteral("Thumbnail"));
    connect(PopupMenuSCR, &QMenu::aboutToShow, this, &TLumora::PopupMenuSCRPopup);

    // The pairs and the handlers below are matched by index, so both lists must keep the same
    // order: entry 2 in each is Save to File.
    const std::pair<QAction*, QAction*> entries[] = {{Menu.OpenSCR1, open},
                                                     {Menu.CopySCRToClipboard1, copy},
                                                     {Menu.SaveSCRToFile1, save},
                                                     {Menu.Thumbnail1, thumbnail}};
    const std::array<void (TLumora::*)(), 4> handlers = {
        &TLumora::OpenSCR1Click, &TLumora::CopySCRToClipboard1Click, &TLumora::SaveSCRToFile1Click,
        &TLumora::Thumbnail1Click};
    for (size_t i = 0; i < handlers.size(); ++i) {
        connect(entries[i].first, &QAction::triggered, this, handlers[i]);
        connect(entries[i].second, &QAction::triggered, this, handlers[i]);
    }

    QLabel* picture = PropertiesPane->Image1;
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the label, while popup expects screen coordinates.
    connect(picture, &QLabel::customContextMenuRequested, this,
            [this, picture](const QPoint& at) { PopupMenuSCR->popup(picture->mapToGlobal(at)); });
}

// Requires a thumbnail on display, a known path and a file that exists now.
bool TLumora::ScreenshotAvailable() const {
    return PropertiesPane->hasThumbnail() && !screenshotPath_.isEmpty() && QFile::exists(screenshotPath_);
}

void TLumora::PopupMenuSCRPopup() {
    const bool available = ScreenshotAvailable();
    for (QAction* entry : PopupMenuSCR->actions())
        entry->setEnabled(available);
}

// Reports a failed read to the user itself, so callers only need to stop when it returns false.
bool TLumora::ReadCurrentScreenshot(QImage& image) {
    QString error;
    if (ReadScreenshot(screenshotPath_, image, &error))
        return true;
    messages_.error(error);
    return false;
}

void TLumora::OpenSCR1Click() {
    if (screenshotPath_.isEmpty())
        return;
    // The file may have been removed since the entry was enabled, so the user is told which path
    // is missing.
    if (!QFile::exists(screenshotPath_)) {
        messages_.error(u"The screenshot file is missing: " + screenshotPath_);
        return;
    }
    services_.openUrl(QUrl::fromLocalFile(screenshotPath_));
}

void TLumora::CopySCRToClipboard1Click() {
    QImage screenshot;
    if (screenshotPath_.isEmpty() || !ReadCurrentScreenshot(screenshot))
        return;
    QGuiApplication::clipboard()->setImage(screenshot);
}

void TLumora::SaveSCRToFile1Click() {
    QImage screenshot;
    if (screenshotPath_.isEmpty() || !ReadCurrentScreenshot(screenshot))
        return;
    imageSaveAs_->SaveImageAs(screenshot, this);
}

void TLumora::Thumbnail1Click() {
    if (!CommandMayStart())
        return;
    GuardScope guard(guards_.thumbnail);
    // The guard is tested first, so a second request is dropped while the thumbnail window is
    // open. The other two tests cover a URL without a picture.
    if (!guard.entered() || !PropertiesPane->hasThumbnail() || screenshotPath_.isEmpty())
        return;
    ThumbnailServices thumbnailServices;
    thumbnailServices.messages = &messages_;
    // The parent comes from the thumbnail window, so the save dialog can belong to it.
    // SaveSCRToFile1Click passes the main window instead.
    thumbnailServices.saveImageAs = [this](const QImage& image, QWidget* parent) {
        imageSaveAs_->SaveImageAs(image, parent);
    };
    thumbnailServices.setUpPrinter = services_.dialogs.setUpPrinter;
    thumbnailServices.openUrl = services_.openUrl;
    thumbnailServices.tempBitmapPath = services_.paths.dataFolder + u"/tmp_thumb.bmp";
    thumbnailServices.openIcon = icons::OpenPicture();
    thumbnailServices.copyIcon = icons::Copy();
    thumbnailServices.printIcon = icons::Print();
    thumbnailServices.saveIcon = icons::SaveToFile();
    TForm13 form(std::move(thumbnailServices), this);
    // FormCreate has to succeed before the form is run. On failure the command ends without
    // showing it.
    if (!form.FormCreate(screenshotPath_))
        return;
    RunModal(form);
    if (sessionEnd_.isRequested())
        return;
    raise();
    activateWindow();
}

} // namespace lumora
