#pragma once

#include "common/usermessages.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempfolder.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainmenus.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QDialog>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace lumora::test {

// A pane of the window, found as a user's tool finds it: in the window's object tree.
template <class Pane> Pane& PaneOf(const QObject& window) {
    Pane* pane = window.findChild<Pane*>();
    if (!pane)
        ADD_FAILURE() << "the window has no such pane";
    return *pane;
}

// A main window over a scratch data folder, with recorded messages and shell opens.
class MainWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<TLumora> MakeWindow();
    // Makes the window, starts it and shows it as the program does.
    std::unique_ptr<TLumora> StartWindow();

    QString dataFile(const QString& name) const { return folder.file(name); }
    QString readIni() const;
    QSize screenSize() const;
    // The next URL dialog is given this address and saved; its caption and the address it showed
    // are kept where asked.
    void AnswerUrlDialog(const QString& text, QString* caption = nullptr, QString* shown = nullptr);

    TempFolder folder;
    TempFolder config;
    RecordedMessages messages;
    QList<QUrl> opened;
    // What the review view was asked to show, in order; with embeddedReviewBrowser set, the window's
    // own browser shows it instead (the test's main must have prepared the browser engine).
    QList<QUrl> reviewShown;
    bool embeddedReviewBrowser = false;
    // Programs started by the window, with their one argument.
    QList<QPair<QString, QString>> launched;
    // The desktop's program lookups asked for; with deferProgramLookups the answers wait in
    // pendingLookups until the test gives them.
    int programLookups = 0;
    bool deferProgramLookups = false;
    QList<std::function<void()>> pendingLookups;
    // Answers the next modal dialog of the window.
    std::function<void(QDialog&)> answerDialog;
    // Answer the window's file and print dialogs (a print test points the printer at a PDF file).
    std::function<FileChoice(const FileRequest&)> answerFileDialog;
    std::function<bool(QPrinter&)> answerPrintDialog;
    // What the window's lists may hold.
    ListLimits listLimits;
    // From how many rows the URL list is sorted off the window's thread.
    qsizetype backgroundSortRows = WorkbenchServices().backgroundSortRows;
};

} // namespace lumora::test
