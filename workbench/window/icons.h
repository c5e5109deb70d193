#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The workbench's pictures, drawn at run time so that no image files have to travel with it.
namespace lumora::icons {

QIcon NewProject();
QIcon Search();
QIcon UpdateProject();
QIcon Options();
QIcon Help();
QIcon ShowHideProjects();
QIcon UrlManager();
QIcon Review();

// The program's icon, a blue diamond: the window's, the tray's first frame and the desktop entry's
// (whose PNG files lumora-appicons writes from this drawing).
QIcon Application();
QImage ApplicationImage(int size);
inline constexpr int kApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The project list's row image: a blue diamond.
QIcon Project();
// The row image of the project whose update runs: the diamond in green.
QIcon ProjectBeingUpdated();

// The URL list's state images.
QIcon PageNeverProbed(); // a page with a grey dot
QIcon PageReached();     // a page with a globe
QIcon PageFailed();      // a page with a red dot
QIcon Updating();        // two green arrows
QIcon Probing();         // a magnifier

// The URL toolbar.
QIcon NewUrl();
QIcon Cut();
QIcon Copy();
QIcon Paste();
QIcon DeleteSelected();
QIcon DeleteFailed();
QIcon SelectAll();
QIcon DeselectAll();
QIcon InvertSelection();
QIcon CheckUrl();

// The thumbnail window's buttons (Copy is the URL toolbar's).
QIcon OpenPicture();
QIcon Print();
QIcon SaveToFile();

// Frame 0 to 4 of the tray animation: the program's diamond in five colours, the first its own.
QIcon TrayFrame(int frame);
inline constexpr int kTrayFrameCount = 5;

} // namespace lumora::icons
