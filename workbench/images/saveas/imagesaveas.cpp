#include "workbench/images/saveas/imagesaveas.h"

#include "common/usermessages.h"
#include "workbench/images/imagefiletypes.h"
#include "workbench/images/imagewriter.h"
#include "workbench/store/settings.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace lumora {

namespace {

struct WriteOutcome {
    bool saved = false;
    QString error;
};

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

ImageSaveAs::ImageSaveAs(DesktopDialogs dialogs, UserMessages& messages, Settings& settings, QObject* parent)
    : QObject(parent), dialogs_(std::move(dialogs)), messages_(messages), settings_(settings) {
}

ImageSaveAs::~ImageSaveAs() {
    // A writing still running finishes on its thread (the application waits for it at exit); only
    // its report is lost.
    if (running_ > 0)
        QGuiApplication::restoreOverrideCursor();
}

QString ImageSaveAs::InitialFolder() const {
    if (IsFolder(settings_.scrDirectory))
        return settings_.scrDirectory;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (IsFolder(documents))
        return documents;
    const QString home = QDir::homePath();
    return IsFolder(home) ? home : QStringLiteral("/");
}

bool ImageSaveAs::SaveImageAs(const QImage& image, QWidget* dialogParent) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = QStringLiteral("Save As...");
    request.folder = InitialFolder();
    request.fileName = QStringLiteral("Untitled");
    request.filters = ImageFileFilters();
    request.selectedFilter = ImageFileFilter(ImageFileTypeOfNumber(settings_.saveScrType));
    request.defaultSuffix = QStringLiteral("png");
    const FileChoice choice = dialogs_.chooseFiles(request, dialogParent);
    const QString path = choice.file().trimmed();
    if (path.isEmpty())
        return false;
    settings_.scrDirectory = QFileInfo(path).absolutePath();
    if (const std::optional<ImageFileType> type = ImageFileTypeOfFilter(choice.selectedFilter))
        settings_.saveScrType = static_cast<int>(*type);
    Start(image, path);
    return true;
}

void ImageSaveAs::Start(const QImage& image, const QString& path) {
    if (running_++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    auto* watcher = new QFutureWatcher<WriteOutcome>(this);
    connect(watcher, &QFutureWatcher<WriteOutcome>::finished, this, [this, watcher, path] {
        const WriteOutcome outcome = watcher->result();
        watcher->deleteLater();
        if (--running_ == 0)
            QGuiApplication::restoreOverrideCursor();
        if (!outcome.saved)
            messages_.error(u"Create error!      \n" + outcome.error);
        Q_EMIT finished(path, outcome.saved);
    });
    watcher->setFuture(QtConcurrent::run([image, path] {
        WriteOutcome outcome;
        outcome.saved = WriteImageFile(image, path, &outcome.error);
        return outcome;
    }));
}

} // namespace lumora
