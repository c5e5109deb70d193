#include "workbench/store/backgroundtask.h"

#include <QThread>
#include <memory>

namespace lumora {

void RunInBackground(QObject* context, std::function<bool()> work, std::function<void(bool)> done) {
    auto answer = std::make_shared<bool>(false);
    QThread* thread = QThread::create([work = std::move(work), answer] { *answer = work(); });
    // The thread's end is signalled on the thread that owns it: the calling one. The connection to
    // context goes with context.
    QObject::connect(thread, &QThread::finished, context,
                     [done = std::move(done), answer] { done(*answer); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace lumora
