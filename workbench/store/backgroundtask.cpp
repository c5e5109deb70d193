#include "workbench/store/backgroundtask.h"

#include "common/detachedthreads.h"

#include <QCoreApplication>
#include <QPointer>
#include <thread>

namespace lumora {

void RunInBackground(QObject* context, std::function<bool()> work, std::function<void(bool)> done) {
    // The answer goes to the application object, which outlives every window, and from there to
    // done while context is still there: the guard is made and read on the calling thread only.
    // The token lets the program's end wait for work still running (DetachedThreads::AwaitAll).
    std::thread([work = std::move(work), done = std::move(done), guard = QPointer<QObject>(context),
                 token = DetachedThreads::Begin()] {
        const bool answer = work();
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [done, guard, answer] {
                    if (guard)
                        done(answer);
                },
                Qt::QueuedConnection);
    }).detach();
}

} // namespace lumora
