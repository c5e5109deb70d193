#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QTimer;

namespace lumora {

// Finds the program the desktop opens files of an extension with, without holding up the thread
// that asks: `xdg-mime query default` runs as a child process whose end is signalled, and the
// answer comes back through the event loop, never from inside find(). A query that does not end
// within the time limit is ended and answers empty text, as does any failure. Queries still
// running when the object goes are ended, and their callbacks are not called.
class ProgramLookup final : public QObject {
    Q_OBJECT
public:
    using Found = std::function<void(const QString& program)>;

    explicit ProgramLookup(QObject* parent = nullptr);
    ~ProgramLookup() override;

    // Calls found with the full path of the program, or empty text.
    void find(const QString& extension, Found found);

    // For tests: the program run in place of xdg-mime (given "query", "default" and the MIME
    // type), where desktop entries are looked for, and the time limit of one query.
    void setQueryProgram(const QString& program) { queryProgram_ = program; }
    void setDataFolders(const QStringList& folders) { dataFolders_ = folders; }
    void setTimeLimit(int milliseconds) { limitMs_ = milliseconds; }

    // How many queries run now.
    int running() const { return static_cast<int>(queries_.size()); }

private:
    struct Query {
        QProcess* process = nullptr;
        QTimer* limit = nullptr;
        Found found;
    };

    void finish(QProcess* process, bool answered);

    QString queryProgram_;
    QStringList dataFolders_;
    int limitMs_ = 5000;
    QList<Query> queries_;
};

} // namespace lumora
