#pragma once

#include <QColor>

class QToolBar;
class QTreeView;
class QVBoxLayout;
class QWidget;

namespace lumora {

// A panel filled with one colour.
QWidget* FilledPanel(const QColor& colour, QWidget* parent);
// Gives the widget's text area (a list's rows) this colour.
void SetBaseColour(QWidget* widget, const QColor& colour);
// A list of whole rows, as the project and URL lists show.
QTreeView* ReportView(QWidget* parent);
// A toolbar of small icons that stays where the pane puts it.
QToolBar* PanelToolBar(QWidget* parent);
// A column of widgets stacked without margins or gaps.
QVBoxLayout* TightColumn(QWidget* owner);
// The strip at the top of a view: a fixed height and the light grey of the toolbars.
QWidget* ToolStrip(int height, QWidget* parent);

} // namespace lumora
