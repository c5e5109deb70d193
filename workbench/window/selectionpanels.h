#pragma once

#include <QObject>
#include <QString>

class QAction;
class QImage;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace lumora {

class ImageSaveAs;
class TPropertiesPane;
class WindowShared;
struct MainMenuActions;

// The panels of the selected URL: its title over the list, the properties pane with its switch
// (Properties, HTML, Text) and the thumbnail, and the screenshot commands of the "Screenshot "
// menu and of the thumbnail's pop-up menu. The window places the three widgets.
class SelectionPanels final : public QObject {
    Q_OBJECT
public:
    // The title and the switch are made in the strip over the list, the properties pane with
    // `window`, which also owns the dialogs; the window places them.
    SelectionPanels(WindowShared& shared, QWidget* window, QWidget* strip);

    QLabel* titleLabel() const { return Label1; }
    QToolBar* switchBar() const { return ToolBar5; }
    TPropertiesPane* propertiesPane() const { return PropertiesPane; }
    // The thumbnail's pop-up menu.
    QMenu* screenshotPopup() const { return PopupMenuSCR; }
    // The Save As of pictures, shared with the thumbnail window.
    ImageSaveAs* imageSaveAs() const { return imageSaveAs_; }

    // The properties pane's width beside the URL list.
    int propertiesPaneWidth() const;
    // Shows the URL of this row (a URL row of the open project).
    void ShowUrl(const QByteArray& urlRow);
    // Nothing selected: the title, the panes and the screenshot go blank.
    void Clear();
    // What the menus' enabling asks: the pane shows a thumbnail, the screenshot file is there.
    bool screenshotShown() const;
    bool screenshotFileExists() const;

    // The screenshot commands.
    void OpenSCR1Click();
    void CopySCRToClipboard1Click();
    void SaveSCRToFile1Click();
    void Thumbnail1Click();
    void PopupMenuSCRPopup();
    // The entries of the "Screenshot " menu run the commands too.
    void ConnectMenu(const MainMenuActions& menu);

private:
    void BuildScreenshotCommands();
    // True when the screenshot entries may act: the pane shows a thumbnail and the screenshot exists.
    bool ScreenshotAvailable() const;
    // Reads the current screenshot; false when it cannot (the user has been told why).
    bool ReadCurrentScreenshot(QImage& image);

    WindowShared& shared_;
    QWidget* window_;
    QString screenshotPath_;
    ImageSaveAs* imageSaveAs_ = nullptr;

    // Controls, named as in the window's layout.
    QLabel* Label1 = nullptr;
    QToolBar* ToolBar5 = nullptr;
    QToolButton* ToolBCheck11 = nullptr;       // "Properties "
    QToolButton* ToolBCheck12 = nullptr;       // "  HTML"
    QToolButton* ToolBCheck13 = nullptr;       // " Text"
    TPropertiesPane* PropertiesPane = nullptr; // Panel11
    QMenu* PopupMenuSCR = nullptr;             // on the properties pane's thumbnail
};

} // namespace lumora
