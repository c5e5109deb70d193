// The engine's floor for the worker and update benchmarks: one Qt WebEngine process with the
// engine's default process layout that loads one page and ends. Nothing else happens in it.
//
//   bench_enginefloor URL OUTPUT.png          load, grab one image
//   bench_enginefloor --full URL OUTPUT       the worker's whole job without its protocol: an
//                                             800x600 PNG, a 1024x768 relayout reduced to a
//                                             250x187 JPEG, the page's HTML and its text
#include "browser/browsercontrol.h"
#include "browser/browserpage.h"
#include "browser/webenginesetup.h"
#include "worker/phaselog.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

namespace {

using lumora::BrowserControl;

// Calls `then` once the view is laid out at `size` and two frames have been painted since.
void AfterLayout(BrowserControl& view, QSize size, std::function<void()> then) {
    view.resize(size);
    static int mark = 0;
    const QString probe =
        QStringLiteral(
            "(function(){if(window.__floor!==%1&&innerWidth===%2&&innerHeight===%3){window.__floor=%1;"
            "window.__painted=false;requestAnimationFrame(function(){requestAnimationFrame("
            "function(){window.__painted=true;});});}return window.__floor===%1&&window.__painted;})()")
            .arg(++mark)
            .arg(size.width())
            .arg(size.height());
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&view, probe, then, poll] {
        view.page()->runJavaScript(probe, [then, poll](const QVariant& done) {
            if (done.toBool())
                then();
            else
                QTimer::singleShot(10, *poll);
        });
    };
    (*poll)();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// With LUMORA_PHASE_LOG set, the phases of the job are logged as the worker logs its own.
int main(int argc, char** argv) {
    lumora::MarkPhase("main");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lumora::PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    lumora::MarkPhase("application");
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool full = !arguments.isEmpty() && arguments.front() == u"--full";
    if (full)
        arguments.removeFirst();
    if (arguments.size() != 2)
        return 2;
    const QString output = arguments.at(1);
    QWebEngineProfile* profile = BrowserControl::NewOffTheRecordProfile(&app);
    auto* view = new BrowserControl(profile);
    view->resize(full ? QSize(800, 600) : QSize(1024, 768));
    view->show();
    lumora::MarkPhase("engine");
    int status = 1;
    const auto finishFull = [&] {
        AfterLayout(*view, QSize(800, 600), [&] {
            const bool screenshot = view->grabImage().save(output + u".png");
            lumora::MarkPhase("screenshot");
            AfterLayout(*view, QSize(1024, 768), [&, screenshot] {
                const QImage thumbnail =
                    view->grabImage().scaled(250, 187, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                const bool small = thumbnail.save(output + u".jpg", "JPEG", 90);
                lumora::MarkPhase("images");
                view->page()->toHtml([&, screenshot, small](const QString& html) {
                    WriteFile(output + u".htm", html.toUtf8());
                    lumora::MarkPhase("source");
                    view->page()->toPlainText([&, screenshot, small](const QString& text) {
                        WriteFile(output + u".txt", text.toUtf8());
                        lumora::MarkPhase("text");
                        status = screenshot && small ? 0 : 1;
                        app.quit();
                    });
                });
            });
        });
    };
    QObject::connect(view, &BrowserControl::documentComplete, &app, [&](const QUrl&, bool ok) {
        if (!ok) {
            app.quit();
            return;
        }
        lumora::MarkPhase("loaded");
        if (full) {
            finishFull();
            return;
        }
        // The first frame of the finished page reaches the view a moment after the load ends.
        QTimer::singleShot(0, &app, [&] {
            status = view->grabImage().save(output) ? 0 : 1;
            app.quit();
        });
    });
    view->navigate(QUrl(arguments.at(0)));
    QTimer::singleShot(60000, &app, &QApplication::quit);
    app.exec();
    delete view;
    return status;
}
