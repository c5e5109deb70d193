#pragma once

#include <QColor>
#include <QIcon>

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
QIcon Application();

// The project list's row image: a blue diamond.
QIcon Project();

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

// Frame 0 to 4 of the tray animation: a diamond in five colours.
QIcon TrayFrame(int frame);
inline constexpr int kTrayFrameCount = 5;

} // namespace lumora::icons
