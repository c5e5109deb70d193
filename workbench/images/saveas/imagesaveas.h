#pragma once

#include "workbench/dialogs/desktopdialogs.h"

#include <QImage>
#include <QObject>
#include <QString>

class QWidget;

namespace lumora {

struct Settings;
class UserMessages;

// "Save As..." for a picture: asks for a file in one of the five types and writes the picture
// there. The writing runs on a worker thread (a large GIF takes seconds), so the window stays
// usable; the user hears of a failure when the writing has ended. One object per main window; the
// screenshot commands and the thumbnail window share it.
class ImageSaveAs final : public QObject {
    Q_OBJECT
public:
    // SaveScrType and ScrDirectory are read from and written to `settings`.
    ImageSaveAs(DesktopDialogs dialogs, UserMessages& messages, Settings& settings,
                QObject* parent = nullptr);
    ~ImageSaveAs() override;

    // Shows the Save As dialog with the five types, the last type chosen, "Untitled" in the last
    // folder used, and starts writing the picture. False when the user chose no file.
    bool SaveImageAs(const QImage& image, QWidget* dialogParent);

    // The folder the dialog opens in: ScrDirectory when it exists, else the documents folder, else
    // the home folder, else "/".
    QString InitialFolder() const;
    // Writings that have not ended yet.
    int running() const { return running_; }

Q_SIGNALS:
    // A writing has ended; when it failed, the user has been told why ("Create error!      " and the
    // reason on a second line).
    void finished(const QString& path, bool saved);

private:
    void Start(const QImage& image, const QString& path);

    DesktopDialogs dialogs_;
    UserMessages& messages_;
    Settings& settings_;
    int running_ = 0;
};

} // namespace lumora
