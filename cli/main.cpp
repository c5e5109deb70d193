// lumora: the workbench's work from the command line, on the same data folder as kvt.
#include "cli/commands.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    lumora::cli::CliStreams streams;
    return lumora::cli::RunLumora(args, streams);
}
