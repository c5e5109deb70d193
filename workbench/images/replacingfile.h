#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

// Writing a file so that the path never holds a partial one: the bytes go to a temporary file in
// the same folder, which is flushed to disk and renamed over the path only when all was written.
// Every failure is kept with the system's reason, so that the user can be told what went wrong.
namespace lumora {

enum class FileFailure {
    None,
    BadName,     // the file system refuses the name (too long, characters it does not take, a folder)
    NoFolder,    // the folder does not exist
    NotWritable, // the folder (or the file there) may not be written
    NoSpace,     // the disk or the user's quota is full, or the file is larger than allowed
    Other,
};

class ReplacingFile final : public QIODevice {
    Q_OBJECT
public:
    explicit ReplacingFile(const QString& path, QObject* parent = nullptr);
    // Removes the temporary file unless commit() succeeded.
    ~ReplacingFile() override;

    // Checks the name and creates the temporary file. mode must be QIODevice::WriteOnly.
    bool open(OpenMode mode) override;
    // Flushes the temporary file to disk, closes it and renames it over the path. After a failure
    // the temporary file is gone and the path is as it was.
    bool commit();

    QString path() const { return path_; }
    FileFailure failure() const { return failure_; }
    // The errno of the failing call, 0 when none.
    int systemError() const { return systemError_; }
    // "There is no space left on the disk for /x/a.png." and the like: a sentence for the user.
    QString failureText() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void Fail(FileFailure failure, int systemError);
    void Discard();

    QString path_;
    QString tempPath_;
    int fd_ = -1;
    bool committed_ = false;
    FileFailure failure_ = FileFailure::None;
    int systemError_ = 0;
};

// Writes the file through a ReplacingFile: `write` puts the content on the device and returns false
// (with a reason in its error text) when it cannot make it. A failing device makes the whole write
// fail with the device's reason, whatever `write` returned. False with a sentence in *error.
bool WriteReplacing(const QString& path, const std::function<bool(QIODevice&, QString*)>& write,
                    QString* error = nullptr);

} // namespace lumora
