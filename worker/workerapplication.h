#pragma once

#include <QApplication>

namespace lumora {

// The worker's application object. An exception that escapes an event handler ends up here: with
// errshow.dbg in the data folder its text goes to the standard error stream (the worker draws
// offscreen, so a message box could never be seen), otherwise it is dropped and the worker goes on.
class WorkerApplication final : public QApplication {
    Q_OBJECT

public:
    WorkerApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    void setShowErrors(bool show) { showErrors_ = show; }

private:
    void report(const char* text) const;

    bool showErrors_ = false;
};

} // namespace lumora
