/*
 * Builds the main window's caption and the About window from the name, version and build constants
 * in the header, so a release changes those and no text here. The constructor sets up the whole
 * window, and the layouts decide where its widgets appear.
 */
#include "workbench/window/aboutwindow.h"

#include "workbench/window/icons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lumora {

QString ProgramCaption() {
    return QLatin1String(kProductName) + QLatin1Char(' ') + QLatin1String(kVersion);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* picture = new QLabel(this);
    picture->setPixmap(icons::Application().pixmap(32, 32));
    auto* name = new QLabel(QLatin1String(kProductName), this);
    QFont big = name->font();
    // Scaled from the font the label already has, so the heading follows the user's font size: 10
    // points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(versionText(), this);
    // The object name lets other code find this label with findChild.
    version->setObjectName(QStringLiteral("version"));
    auto* blurb =
        new QLabel(QStringLiteral("Keeps lists of web addresses in projects, takes a snapshot of every page "
                                  "and writes review pages from them."),
                   this);
    blurb->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The Ok button has the accept role, so pressing it ends the dialog as accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(picture);
    head->addWidget(name, 1);
    layout->addLayout(head);
    layout->addWidget(version);
    layout->addWidget(blurb);
    layout->addWidget(buttons);
    // With the width fixed, the wrapped text grows in height instead of widening the window.
    setFixedWidth(360);
}

QString TAboutBox::versionText() const {
    return QStringLiteral("Version ") + QLatin1String(kVersion) + QStringLiteral(", build ") +
           QLatin1String(kBuild);
}

} // namespace lumora
