// The engine's floor for the worker benchmark: one Qt WebEngine process that loads one page,
// grabs one image of its view and ends. Nothing else happens in it.
//
//   bench_enginefloor URL OUTPUT.png
#include "browser/browsercontrol.h"
#include "browser/webenginesetup.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lumora::PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    QWebEngineProfile* profile = lumora::BrowserControl::NewOffTheRecordProfile(&app);
    auto* view = new lumora::BrowserControl(profile);
    view->resize(1024, 768);
    view->show();
    int status = 1;
    QObject::connect(view, &lumora::BrowserControl::documentComplete, &app, [&](const QUrl&, bool ok) {
        // The first frame of the finished page reaches the view a moment after the load ends.
        QTimer::singleShot(0, &app, [&, ok] {
            status = ok && view->grabImage().save(arguments.at(2)) ? 0 : 1;
            app.quit();
        });
    });
    view->navigate(QUrl(arguments.at(1)));
    QTimer::singleShot(60000, &app, &QApplication::quit);
    app.exec();
    delete view;
    return status;
}
