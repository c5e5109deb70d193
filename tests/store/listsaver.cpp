// Saves two lists over one file by turns, for ever: the crash test kills it at random moments.
//   listsaver FILE
// Prints "ready" when it starts saving.
#include "common/secondscounter.h"
#include "tests/store/crashlists.h"
#include "workbench/store/listfile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    lumora::SecondsCounter clock;
    lumora::SaveGate gate(clock);
    const lumora::RecordList lists[2] = {lumora::test::CrashListA(), lumora::test::CrashListB()};
    std::puts("ready");
    std::fflush(stdout);
    for (unsigned n = 1;; ++n)
        lumora::SaveList(file, lists[n % 2], gate);
}
