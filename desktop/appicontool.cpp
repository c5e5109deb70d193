// lumora-appicons: writes the program's icon, as the workbench draws it, into PNG files of the
// sizes desktops ask for: OUTPUT/varnel-lumora-<size>.png. The files in desktop/icons come from it.
//
//   lumora-appicons OUTPUT
#include "workbench/window/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumora-appicons OUTPUT\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    for (int size : lumora::icons::kApplicationIconSizes) {
        const QString file = output + QStringLiteral("/varnel-lumora-%1.png").arg(size);
        if (!lumora::icons::ApplicationImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "lumora-appicons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
