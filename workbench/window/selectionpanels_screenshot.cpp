// The screenshot commands: open, copy and save the selected URL's screenshot, and the thumbnail
// window, from the "Screenshot " menu and from the pop-up menu of the properties pane's thumbnail.
#include "common/usermessages.h"
#include "workbench/images/saveas/imagesaveas.h"
#include "workbench/images/screenshotfile.h"
#include "workbench/images/thumbnail/tform13.h"
#include "workbench/window/icons.h"
#include "workbench/window/mainactions.h"
#include "workbench/window/propertiespane.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/windowshared.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <array>

namespace lumora {

// Called once from the constructor. The Save As helper belongs to this object and the menu to the
// window, so neither is deleted by hand.
void SelectionPanels::BuildScreenshotCommands() {
    imageSaveAs_ = new ImageSaveAs(shared_.services().dialogs, shared_.messages(), shared_.settings(), this);

    PopupMenuSCR = new QMenu(window_);
    QAction* open = PopupMenuSCR->addAction(QStringLiteral("Open"));
    QAction* copy = PopupMenuSCR->addAction(QStringLiteral("Copy to Clipboard"));
    QAction* save = PopupMenuSCR->addAction(QStringLiteral("Save to File"));
    PopupMenuSCR->addSeparator();
    QAction* thumbnail = PopupMenuSCR->addAction(QStringLiteral("Thumbnail"));
    // aboutToShow() comes before the menu is drawn, so its entries are enabled or greyed afresh at
    // each opening.
    connect(PopupMenuSCR, &QMenu::aboutToShow, this, &SelectionPanels::PopupMenuSCRPopup);

    // The two arrays are paired by position: index 2 joins "Save to File" with
    // SaveSCRToFile1Click. An entry added or moved in one must be added or moved in the other.
    const std::array<void (SelectionPanels::*)(), 4> handlers = {
        &SelectionPanels::OpenSCR1Click, &SelectionPanels::CopySCRToClipboard1Click,
        &SelectionPanels::SaveSCRToFile1Click, &SelectionPanels::Thumbnail1Click};
    const QAction* popup[] = {open, copy, save, thumbnail};
    for (size_t i = 0; i < handlers.size(); ++i)
        connect(popup[i], &QAction::triggered, this, handlers[i]);

    QLabel* picture = PropertiesPane->Image1;
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal carries a position inside the label, while popup() wants screen coordinates,
    // hence the mapping.
    connect(picture, &QLabel::customContextMenuRequested, this,
            [this, picture](const QPoint& at) { PopupMenuSCR->popup(picture->mapToGlobal(at)); });
}

// Joins the main menu's entries to the same handlers as the pop-up menu, again paired by position.
// To be called once: a second call would connect each entry twice and run its command twice per
// click.
void SelectionPanels::ConnectMenu(const MainMenuActions& menu) {
    QAction* const entries[] = {menu.OpenSCR1, menu.CopySCRToClipboard1, menu.SaveSCRToFile1,
                                menu.Thumbnail1};
    const std::array<void (SelectionPanels::*)(), 4> handlers = {
        &SelectionPanels::OpenSCR1Click, &SelectionPanels::CopySCRToClipboard1Click,
        &SelectionPanels::SaveSCRToFile1Click, &SelectionPanels::Thumbnail1Click};
    for (size_t i = 0; i < handlers.size(); ++i)
        connect(entries[i], &QAction::triggered, this, handlers[i]);
}

// Thumbnail and screenshot are separate files, so one can be there without the other. The disk is
// asked last, only when the pane has a thumbnail and a path is set.
bool SelectionPanels::ScreenshotAvailable() const {
    return PropertiesPane->hasThumbnail() && !screenshotPath_.isEmpty() && QFile::exists(screenshotPath_);
}

// All entries share one condition, so the loop takes every action of the menu, the separator
// included.
void SelectionPanels::PopupMenuSCRPopup() {
    const bool available = ScreenshotAvailable();
    for (QAction* entry : PopupMenuSCR->actions())
        entry->setEnabled(available);
}

// On failure the reason from ReadScreenshot() goes to the user here, so callers just return and
// leave the image unused.
bool SelectionPanels::ReadCurrentScreenshot(QImage& image) {
    QString error;
    if (ReadScreenshot(screenshotPath_, image, &error))
        return true;
    shared_.messages().error(error);
    return false;
}

// Unlike the pop-up menu's entries, this does not ask for a thumbnail: a path and an existing file
// are enough. The file may have gone since the URL was selected, so it is looked for again.
void SelectionPanels::OpenSCR1Click() {
    if (screenshotPath_.isEmpty())
        return;
    if (!QFile::exists(screenshotPath_)) {
        shared_.messages().error(u"The screenshot file is missing: " + screenshotPath_);
        return;
    }
    shared_.services().openUrl(QUrl::fromLocalFile(screenshotPath_));
}

void SelectionPanels::CopySCRToClipboard1Click() {
    QImage screenshot;
    // The path is tested first, so that with nothing selected the command ends silently instead of
    // reporting a read error.
    if (screenshotPath_.isEmpty() || !ReadCurrentScreenshot(screenshot))
        return;
    QGuiApplication::clipboard()->setImage(screenshot);
}

void SelectionPanels::SaveSCRToFile1Click() {
    QImage screenshot;
    if (screenshotPath_.isEmpty() || !ReadCurrentScreenshot(screenshot))
        return;
    // Passes on the decoded picture, not the file, through the same helper that the thumbnail
    // window uses.
    imageSaveAs_->SaveImageAs(screenshot, window_);
}

void SelectionPanels::Thumbnail1Click() {
    if (!shared_.CommandMayStart())
        return;
    // The guard is held until the method returns, and so throughout the modal window's event loop,
    // where this command could be triggered again. A call that does not enter it stops at the next
    // test.
    GuardScope guard(shared_.guards().thumbnail);
    if (!guard.entered() || !PropertiesPane->hasThumbnail() || screenshotPath_.isEmpty())
        return;
    ThumbnailServices thumbnailServices;
    thumbnailServices.messages = &shared_.messages();
    // Capturing `this` relies on the form being a local that ends before these panels do. The form
    // names the parent, so the dialog can open over the thumbnail window rather than the main one.
    thumbnailServices.saveImageAs = [this](const QImage& image, QWidget* parent) {
        imageSaveAs_->SaveImageAs(image, parent);
    };
    thumbnailServices.setUpPrinter = shared_.services().dialogs.setUpPrinter;
    thumbnailServices.openUrl = shared_.services().openUrl;
    // The name is fixed, so each thumbnail window is given the same path.
    thumbnailServices.tempBitmapPath = shared_.services().paths.dataFolder + u"/tmp_thumb.bmp";
    thumbnailServices.openIcon = icons::OpenPicture();
    thumbnailServices.copyIcon = icons::Copy();
    thumbnailServices.printIcon = icons::Print();
    thumbnailServices.saveIcon = icons::SaveToFile();
    TForm13 form(std::move(thumbnailServices), window_);
    if (!form.FormCreate(screenshotPath_))
        return;
    shared_.RunModal(form);
    // The end of the program may have been asked for while the modal loop ran; the command then
    // stops here without bringing the window forward.
    if (shared_.sessionEnd().isRequested())
        return;
    // window() climbs to the top-level window, which is the one that can be raised and activated,
    // in case window_ is a child widget.
    window_->window()->raise();
    window_->window()->activateWindow();
}

} // namespace lumora
