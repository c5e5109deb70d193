#pragma once

#include <QSet>
#include <QString>

namespace lumora {

class UserMessages;

// Tells the user when a file could not be saved, with the reason: once per file, until a save of
// that file succeeds again. The data stay in memory, so the next save simply tries again. Every
// failure is also written to the error output.
class SaveNotices {
public:
    explicit SaveNotices(UserMessages& messages) : messages_(messages) {}

    // Notes how a save of the file went; returns `saved`.
    bool note(const QString& file, bool saved, const QString& reason);

    static QString FailureText(const QString& file, const QString& reason);

private:
    UserMessages& messages_;
    QSet<QString> failing_;
};

} // namespace lumora
