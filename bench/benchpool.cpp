/*
 * Keeps a fixed number of slots busy by polling them in turn from the calling thread, handing out
 * job numbers in ascending order until all have finished.
 */
#include "benchpool.h"

#include <QElapsedTimer>
#include <QThread>
#include <vector>

namespace lumora::bench {

double RunPool(int concurrency, int jobs, const std::function<void(int, int)>& start,
               const std::function<bool(int)>& finished) {
    QElapsedTimer wall;
    wall.start();
    std::vector<bool> busy(size_t(concurrency), false);
    int next = 0;
    int done = 0;
    while (done < jobs) {
        for (int slot = 0; slot < concurrency; ++slot) {
            if (busy[size_t(slot)] && finished(slot)) {
                busy[size_t(slot)] = false;
                ++done;
            }
            // Follows the finished check, so a slot freed in this pass gets its next job without
            // waiting out the pause.
            if (!busy[size_t(slot)] && next < jobs) {
                start(slot, next++);
                busy[size_t(slot)] = true;
            }
        }
        QThread::msleep(5);
    }
    return double(wall.elapsed()) / 1000.0;
}

} // namespace lumora::bench
