#pragma once

#include <QString>
#include <QStringList>

// Every message the programs show to the user goes through a UserMessages object: the window
// shows topmost message boxes, tests script the answers and read what was said.
namespace lumora {

enum class MessageKind { Error, Confirmation, WarningConfirmation, Information, Plain };
enum class MessageAnswer { Ok, Yes, No };

class UserMessages {
public:
    virtual ~UserMessages() = default;
    // Error and Information show an Ok button; the confirmations ask Yes/No with No as default,
    // one with the question icon, one with the warning icon.
    virtual MessageAnswer show(MessageKind kind, const QString& text, const QString& caption) = 0;

    void error(const QString& text) { show(MessageKind::Error, text, QStringLiteral("Error...")); }
    void information(const QString& text) {
        show(MessageKind::Information, text, QStringLiteral("Information..."));
    }
    bool confirm(const QString& text, const QString& caption = QStringLiteral("Confirmation:")) {
        return show(MessageKind::Confirmation, text, caption) == MessageAnswer::Yes;
    }
    bool confirmWarning(const QString& text, const QString& caption) {
        return show(MessageKind::WarningConfirmation, text, caption) == MessageAnswer::Yes;
    }
};

// Records every message and answers from a script (No for confirmations once the script runs out).
class RecordedMessages final : public UserMessages {
public:
    struct Entry {
        MessageKind kind;
        QString text;
        QString caption;
    };

    MessageAnswer show(MessageKind kind, const QString& text, const QString& caption) override {
        shown.push_back({kind, text, caption});
        if (kind != MessageKind::Confirmation && kind != MessageKind::WarningConfirmation)
            return MessageAnswer::Ok;
        if (answers.isEmpty())
            return MessageAnswer::No;
        return answers.takeFirst();
    }

    QList<Entry> shown;
    QList<MessageAnswer> answers;
};

} // namespace lumora
