/*
 * Three labels are arranged by the status bar's own layout, while the progress bar is a plain
 * child placed by hand at every resize. The labels are the only store of the shown values, so the
 * text getters return the whole caption, such as "URLs: 12".
 */
#include "workbench/window/mainstatusbar.h"

#include <QLabel>
#include <QProgressBar>

namespace lumora {

namespace {

QLabel* Panel(int width, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text keeps a folder name that contains markup characters from being rendered as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Width 0 means no fixed width; the folder panel then takes the remaining space through its
    // stretch factor.
    if (width > 0)
        label->setFixedWidth(width);
    label->setIndent(3);
    return label;
}

} // namespace

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent), projects_(Panel(100, this)), urls_(Panel(100, this)), folder_(Panel(0, this)),
      progress_(new QProgressBar(this)) {
    setSizeGripEnabled(true);
    addWidget(projects_);
    addWidget(urls_);
    addWidget(folder_, 1);
    progress_->setTextVisible(false);
    progress_->hide();
    setProjectCount(0);
    setUrlCount(0);
}

void MainStatusBar::setProjectCount(qsizetype count) {
    projects_->setText(QStringLiteral("Projects: ") + QString::number(count));
}

void MainStatusBar::setUrlCount(qsizetype count) {
    urls_->setText(QStringLiteral("URLs: ") + QString::number(count));
}

void MainStatusBar::setProjectFolder(const QString& folder) {
    folder_->setText(folder);
}

QString MainStatusBar::projectCountText() const {
    return projects_->text();
}
QString MainStatusBar::urlCountText() const {
    return urls_->text();
}
QString MainStatusBar::projectFolderText() const {
    return folder_->text();
}

void MainStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // The bar keeps its place at x 200 and follows the status bar's width.
    const QRect inside = contentsRect();
    // At width 600 the bar runs from x 200 to 585. Below 215 the width is held at 0 instead of
    // going negative.
    progress_->setGeometry(200, inside.top() + 3, qMax(0, width() - 215), qMax(0, inside.height() - 4));
    // The bar overlaps the folder label, so it has to be on top to be seen.
    progress_->raise();
}

} // namespace lumora
