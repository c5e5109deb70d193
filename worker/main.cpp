#include "common/workerslots.h"

#include <QCoreApplication>
#include <QStringList>

// The worker takes one job in one slot. Its capture window and the protocol with the workbench are
// built on top of this entry point; without them it has nothing to wait for and ends at once.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int slot = arguments.size() > 1 ? lumora::SlotOfWorkerArgument(arguments.at(1)) : -1;
    return slot >= 0 ? 0 : 2;
}
