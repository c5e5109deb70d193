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

// Frame 0 to 4 of the tray animation: a diamond in five colours.
QIcon TrayFrame(int frame);
inline constexpr int kTrayFrameCount = 5;

} // namespace lumora::icons
