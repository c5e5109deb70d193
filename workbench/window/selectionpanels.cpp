// The panels of the selected URL: its title and the properties pane with its
// three-way switch.
#include "workbench/window/selectionpanels.h"

#include "workbench/window/panelparts.h"
#include "workbench/window/propertiespane.h"
#include "workbench/window/selecteddetails.h"
#include "workbench/window/windowshared.h"

#include <QFile>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace lumora {

namespace {

// Auto-exclusive buttons work by parent: those on the same bar uncheck one another without a
// button group, and any further auto-exclusive button on that bar would join them.
QToolButton* SwitchButton(QToolBar* bar, QStyle::StandardPixmap icon, const char* caption) {
    auto* button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setText(QString::fromLatin1(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    bar->addWidget(button);
    return button;
}

} // namespace

SelectionPanels::SelectionPanels(WindowShared& shared, QWidget* window, QWidget* strip)
    : QObject(window), shared_(shared), window_(window) {
    Label1 = new QLabel(strip);
    Label1->setTextFormat(Qt::PlainText); // a page's title, never markup
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ToolBar5 = PanelToolBar(strip);
    PropertiesPane = new TPropertiesPane(window);
    // The pane shows what fits; it never holds the window's panes apart.
    PropertiesPane->setMinimumSize(1, 1);

    ToolBCheck11 = SwitchButton(ToolBar5, QStyle::SP_FileDialogDetailedView, "Properties ");
    ToolBCheck12 = SwitchButton(ToolBar5, QStyle::SP_FileIcon, "  HTML");
    ToolBCheck13 = SwitchButton(ToolBar5, QStyle::SP_FileDialogContentsView, " Text");
    // setChecked() does not emit clicked(), so this marks the button without calling setPage();
    // the page shown at the start is the pane's own first page.
    ToolBCheck11->setChecked(true);
    connect(ToolBCheck11, &QToolButton::clicked, this,
            [this] { PropertiesPane->setPage(TPropertiesPane::Page::Properties); });
    connect(ToolBCheck12, &QToolButton::clicked, this,
            [this] { PropertiesPane->setPage(TPropertiesPane::Page::Html); });
    connect(ToolBCheck13, &QToolButton::clicked, this,
            [this] { PropertiesPane->setPage(TPropertiesPane::Page::Text); });
    // Must follow the making of PropertiesPane, because it hooks the pop-up menu to that pane's
    // picture.
    BuildScreenshotCommands();
    Label1->clear();
}

void SelectionPanels::Clear() {
    Label1->clear();
    PropertiesPane->clear();
    // With an empty path the screenshot commands return without a message.
    screenshotPath_.clear();
}

// Shows what the row and its files hold at this moment. The screenshot path is kept even when no
// such file exists, so the commands look for the file again when they run.
void SelectionPanels::ShowUrl(const QByteArray& urlRow) {
    const SelectedUrlDetails details = ReadSelectedUrl(urlRow, shared_.project().folder, window_->locale());
    PropertiesPane->clear();
    PropertiesPane->show(details);
    Label1->setText(details.title);
    screenshotPath_ = details.screenshotPath;
}

int SelectionPanels::propertiesPaneWidth() const {
    // While the URL manager is hidden its panes are not laid out; the splitter keeps the width.
    const auto* splitter = qobject_cast<const QSplitter*>(PropertiesPane->parentWidget());
    // A splitter with sizes 600 and 280 and the pane at index 1 gives 280. Without a splitter as
    // direct parent, or with the pane collapsed to 0, the pane's own width is the answer.
    const int width = splitter ? splitter->sizes().value(splitter->indexOf(PropertiesPane)) : 0;
    return width > 0 ? width : PropertiesPane->width();
}

bool SelectionPanels::screenshotShown() const {
    return PropertiesPane->hasThumbnail();
}

// Asks the disk on each call, so a file written or deleted since the selection counts.
bool SelectionPanels::screenshotFileExists() const {
    return !screenshotPath_.isEmpty() && QFile::exists(screenshotPath_);
}

} // namespace lumora
