/*
 * Asks for a file name and writes the picture on a worker thread, one writing at a time per file.
 * SaveImageAs leads to Start, which either calls Write or queues the save; Write reports back to
 * Written, which starts the next save in the queue. An entry in waiting_ means its file is being
 * written, even when its list is empty. waiting_ and running_ are touched only on the object's own
 * thread, so they need no lock.
 */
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
#include <QThreadPool>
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

QString FileIdentity(const QString& path) {
    const QFileInfo given(path);
    // A link is written through to its target (ReplacingFile does the same).
    const QFileInfo file(given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath());
    // Only the folder is resolved, because the file itself may not exist yet. canonicalFilePath is
    // empty for a missing folder, and then the cleaned absolute path stands in: "/a/b/../x.png"
    // gives "/a/x.png".
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(file.absolutePath()) : folder) + u'/' + file.fileName();
}

ImageSaveAs::ImageSaveAs(DesktopDialogs dialogs, UserMessages& messages, Settings& settings, QObject* parent)
    : QObject(parent), dialogs_(std::move(dialogs)), messages_(messages), settings_(settings),
      writer_([](const QImage& image, const QString& path, QString* error) {
          return WriteImageFile(image, path, error);
      }) {
}

ImageSaveAs::~ImageSaveAs() {
    // The program ends: a writing still running finishes on its thread, and the saves waiting for
    // their turn are written after it, in their order; only their reports are lost.
    if (!waiting_.isEmpty())
        QThreadPool::globalInstance()->waitForDone();
    // The pool is idle by now, so these writes cannot overlap an earlier one to the same file.
    // They run on the destroying thread.
    for (const QList<Save>& saves : std::as_const(waiting_)) {
        for (const Save& save : saves)
            writer_(save.image, save.path, nullptr);
    }
    // Takes back the busy cursor that Start set, as Written will not run any more.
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
    // A cancelled dialog ends here, before any setting is changed.
    const QString path = choice.file().trimmed();
    if (path.isEmpty())
        return false;
    // The file does not exist yet while an earlier save to it is still being written, so the
    // dialog did not ask.
    if (waiting_.contains(FileIdentity(path)) &&
        !messages_.confirm(QFileInfo(path).fileName() +
                           QStringLiteral(" is still being saved.\nDo you want to replace it?")))
        return false;
    settings_.scrDirectory = QFileInfo(path).absolutePath();
    // This remembers the filter for the next dialog, while the default writer goes by the
    // extension: "a.png" typed under the GIF filter is written as PNG, and GIF is preselected next
    // time.
    if (const std::optional<ImageFileType> type = ImageFileTypeOfFilter(choice.selectedFilter))
        settings_.saveScrType = static_cast<int>(*type);
    Start(image, path);
    return true;
}

void ImageSaveAs::Start(const QImage& image, const QString& path) {
    // Qt stacks override cursors, so only the first of several overlapping saves sets one and only
    // the last to end restores it.
    if (running_++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    const QString file = FileIdentity(path);
    const auto busy = waiting_.find(file);
    if (busy != waiting_.end()) {
        busy->append({image, path}); // after the saves before it
        return;
    }
    // The empty list marks the file as busy; a later save to it finds the entry and queues.
    waiting_.insert(file, {});
    Write(file, {image, path});
}

void ImageSaveAs::Write(const QString& file, const Save& save) {
    auto* watcher = new QFutureWatcher<WriteOutcome>(this);
    // Connected before setFuture, so that a writing that ends at once is not missed. With this
    // object as context, the lambda runs on its thread and not after its destruction.
    connect(watcher, &QFutureWatcher<WriteOutcome>::finished, this, [this, watcher, file, path = save.path] {
        const WriteOutcome outcome = watcher->result();
        watcher->deleteLater();
        Written(file, path, outcome.saved, outcome.error);
    });
    // The worker gets copies and never touches this object: setWriter does not affect a writing
    // under way, and QImage's sharing makes the picture's copy cheap until someone changes it.
    watcher->setFuture(QtConcurrent::run([writer = writer_, image = save.image, path = save.path] {
        WriteOutcome outcome;
        outcome.saved = writer(image, path, &outcome.error);
        return outcome;
    }));
}

void ImageSaveAs::Written(const QString& file, const QString& path, bool saved, const QString& error) {
    // The next save to the file starts before anything is told: a message box must not hold it.
    QList<Save>& next = waiting_[file];
    // Removing the entry lets the next save to this file start at once. Otherwise it stays, since
    // the file is busy again with the save taken from the list.
    if (next.isEmpty())
        waiting_.remove(file);
    else
        Write(file, next.takeFirst());
    // Counted down before the message, so that the box does not appear under a busy cursor when
    // this was the last save.
    if (--running_ == 0)
        QGuiApplication::restoreOverrideCursor();
    if (!saved)
        messages_.error(u"Create error!      \n" + error);
    Q_EMIT finished(path, saved);
}

} // namespace lumora
