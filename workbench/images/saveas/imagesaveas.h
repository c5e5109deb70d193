#pragma once

#include "workbench/dialogs/desktopdialogs.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace lumora {

struct Settings;
class UserMessages;

// "Save As..." for a picture: asks for a file in one of the five types and writes the picture
// there. The writing runs on a worker thread (a large GIF takes seconds), so the window stays
// usable; the user hears of a failure when the writing has ended. Saves to one file land in the
// order they were asked for: a save waits while an earlier one to the same file is still being
// written, and the user is asked before it replaces that one, as for a file that exists. One object
// per main window; the screenshot commands and the thumbnail window share it.
class ImageSaveAs final : public QObject {
    Q_OBJECT
public:
    // Writes the picture to the file (on a worker thread); false with the reason in *error.
    using Writer = std::function<bool(const QImage& image, const QString& path, QString* error)>;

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
    // Writings that have not ended yet, those waiting for their turn included.
    int running() const { return running_; }
    // Writes with another writer than the image writer.
    void setWriter(Writer writer) { writer_ = std::move(writer); }

Q_SIGNALS:
    // A writing has ended; when it failed, the user has been told why ("Create error!      " and the
    // reason on a second line).
    void finished(const QString& path, bool saved);

private:
    struct Save {
        QImage image;
        QString path;
    };

    void Start(const QImage& image, const QString& path);
    void Write(const QString& file, const Save& save);
    void Written(const QString& file, const QString& path, bool saved, const QString& error);

    DesktopDialogs dialogs_;
    UserMessages& messages_;
    Settings& settings_;
    Writer writer_;
    // Per file being written: the saves that wait for their turn, in order.
    QHash<QString, QList<Save>> waiting_;
    int running_ = 0;
};

// The file a path names, as far as it can be told before it exists: two spellings of one file (a
// link, "..", a relative path) give the same text.
QString FileIdentity(const QString& path);

} // namespace lumora
