#pragma once

#include "common/programversion.h"

#include <QDialog>

namespace lumora {

// The caption of the main window: product name and version.
QString ProgramCaption();

// The About window: program name, version and build.
class TAboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QString versionText() const;
};

} // namespace lumora
