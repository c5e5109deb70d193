// lumora: the workbench's work from the command line, on the same data folder as kvt.
#include "cli/commands.h"

#include <QCoreApplication>
#include <csignal>

namespace {

void Ignore(int) {
}

} // namespace

int main(int argc, char** argv) {
    // A reader that closes stdout early (lumora ... | head -1) makes a write fail with EPIPE
    // instead of killing the program: the command stops as a signal stops it, with what it has
    // saved. A handler rather than SIG_IGN, which the workers would inherit.
    struct sigaction action {};
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    lumora::cli::CliStreams streams;
    return lumora::cli::RunLumora(args, streams);
}
