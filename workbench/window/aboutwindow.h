#pragma once

#include <QDialog>

namespace lumora {

inline constexpr char kProductName[] = "Varnel Lumora";
inline constexpr char kVersion[] = "1.3";
inline constexpr char kBuild[] = "190";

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
