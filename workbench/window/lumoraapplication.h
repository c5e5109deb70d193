#pragma once

#include <QApplication>

namespace lumora {

class UserMessages;

// The application object. An exception that escapes an event handler is caught here: it is shown
// as a plain message (its text) when errshow.dbg lay in the data folder at start-up, and is
// otherwise dropped so that the program goes on.
class LumoraApplication final : public QApplication {
    Q_OBJECT
public:
    LumoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    void setErrorReporting(UserMessages* messages, bool showErrors);
    void reportUnexpectedError(const QString& text);

private:
    UserMessages* messages_ = nullptr;
    bool showErrors_ = false;
};

} // namespace lumora
