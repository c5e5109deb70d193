// The parts the panes of the main window are built from.
#include "workbench/window/panelparts.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace lumora {

QWidget* FilledPanel(const QColor& colour, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    return panel;
}

void SetBaseColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

QTreeView* ReportView(QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

QToolBar* PanelToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

// A column of widgets stacked without margins or gaps.
QVBoxLayout* TightColumn(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The strip at the top of a view: a fixed height and the light grey of the toolbars.
QWidget* ToolStrip(int height, QWidget* parent) {
    QWidget* strip = FilledPanel(QColor(0xF0, 0xF0, 0xF0), parent);
    strip->setFixedHeight(height);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    return strip;
}

} // namespace lumora
