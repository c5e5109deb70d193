/*
 * Builds the main window for tests with its links to the desktop replaced: what the window opens
 * or launches is recorded in the fixture, and dialogs are answered by functions the test sets. The
 * replacements hold a pointer to the fixture, so the window must not outlive it. Limits, sort
 * threshold and browser choice are read once, in MakeWindow, and must be set before it; answers
 * and deferProgramLookups are read at each call.
 */
#include "tests/window/mainwindowfixture.h"

#include "workbench/dialogs/urldialog.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace lumora::test {

std::unique_ptr<TLumora> MainWindowTest::MakeWindow() {
    WorkbenchServices services;
    services.paths = AppPaths::Portable(folder.path());
    services.messages = &messages;
    services.secretKeyFile = config.file(QStringLiteral("secret.key"));
    services.listLimits = listLimits;
    services.backgroundSortRows = backgroundSortRows;
    if (!embeddedReviewBrowser) {
        services.showReview = [this](const QUrl& url) {
            reviewShown.append(url);
        };
    }
    services.openUrl = [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    services.runModal = [this](QDialog& dialog) {
        // The assertion also leaves the function, so an unset answer is never called.
        ASSERT_TRUE(answerDialog) << "a dialog opened that the test does not answer";
        answerDialog(dialog);
    };
    services.findProgram = [this](const QString& extension, std::function<void(const QString&)> found) {
        ++programLookups;
        const QString program =
            extension == QStringLiteral("html") ? QStringLiteral("/usr/bin/test-browser") : QString();
        // The program is settled now and copied with the callback, so a test can give the answer
        // long after this call has returned.
        if (deferProgramLookups)
            pendingLookups.append([found, program] { found(program); });
        else
            found(program);
    };
    services.openWith = [this](const QString& program, const QString& target) {
        launched.push_back({program, target});
    };
    services.dialogs.chooseFiles = [this](const FileRequest& request, QWidget*) {
        if (!answerFileDialog) {
            // ASSERT macros return without a value, which this function cannot do, so the failure
            // is added and an empty choice returned.
            ADD_FAILURE() << "a file dialog opened that the test does not answer";
            return FileChoice{};
        }
        return answerFileDialog(request);
    };
    services.dialogs.setUpPrinter = [this](QPrinter& printer, QWidget*) {
        if (!answerPrintDialog) {
            ADD_FAILURE() << "a print dialog opened that the test does not answer";
            return false;
        }
        return answerPrintDialog(printer);
    };
    return std::make_unique<TLumora>(std::move(services));
}

std::unique_ptr<TLumora> MainWindowTest::StartWindow() {
    auto window = MakeWindow();
    EXPECT_TRUE(window->Start());
    window->ShowStarted();
    return window;
}

QString MainWindowTest::readIni() const {
    return QString::fromUtf8(ReadAll(dataFile(QStringLiteral("kvt.ini"))));
}

QSize MainWindowTest::screenSize() const {
    return QGuiApplication::primaryScreen()->geometry().size();
}

void MainWindowTest::AnswerUrlDialog(const QString& text, QString* caption, QString* shown) {
    // The pointers are copied and written only when the dialog opens, so the strings behind them
    // must live until then. The answer stays set for later dialogs until it is replaced.
    answerDialog = [=](QDialog& dialog) {
        auto* form = qobject_cast<TForm3*>(&dialog);
        ASSERT_NE(form, nullptr);
        if (caption)
            *caption = form->windowTitle();
        if (shown)
            *shown = form->Edit1->text();
        form->Edit1->setText(text);
        form->Button1Click();
    };
}

} // namespace lumora::test
