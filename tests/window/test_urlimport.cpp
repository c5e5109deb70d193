/*
 * Runs URL imports in a real main window: a file, the clipboard or the links of a loaded page go
 * into the open project. The tests then compare urls.dat, the list in memory, the rows of the view
 * and the message shown. A typical test opens the project with StartOnProject, starts a command
 * and lets the event loop run in WaitForImport, because the import finishes only while events are
 * handled. File dialogs, other dialogs and message boxes go through hooks of the fixture, so a
 * hook has to be set before the command that needs it.
 */
#include "browser/linksnapshot.h"
#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/urldialog.h"
#include "workbench/store/listfile.h"
#include "workbench/store/listroom.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlimport.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/urllistmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTreeView>
#include <optional>

namespace lumora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// One project (00000000) holding one URL; the imports add to it.
class UrlImportTest : public MainWindowTest {
protected:
    // The project is on disk before any window starts. Its one record leads each expected list,
    // which shows that an import appends and does not replace.
    void SetUp() override {
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""},
                     {MakeUrlRecord({FixtureKey(1), "http://existing.test/", "Existing", "200"})});
    }

    // Calls the timer's handler directly instead of waiting for it to fire, then selects the first
    // project, because the imports add to the project that is open.
    std::unique_ptr<TLumora> StartOnProject() {
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        return window;
    }

    // Waits until the running import has been added and the window is free again.
    static bool WaitForImport(TLumora& window) {
        // Both conditions are asked for, since an import that is no longer running may still have
        // the window locked. The result is false after 60 seconds, and callers assert it so that
        // nothing is checked on a half-finished import.
        return QTest::qWaitFor(
            [&] { return !PaneOf<UrlPane>(window).runningImport() && PaneOf<WindowShared>(window).isIdle(); },
            60000);
    }

    // Reads the list back from disk, so it proves what was saved and not what the window believes.
    // The addresses keep the file's order. A failed load is reported with EXPECT, because ASSERT
    // cannot be used in a function that returns a value.
    QStringList SavedAddresses() const {
        UrlList list;
        EXPECT_TRUE(LoadList(dataFile(u"Projects/00000000/urls.dat"_s), list));
        QStringList addresses;
        for (const QByteArray& record : list)
            addresses.append(QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::Url))));
        return addresses;
    }

    // Takes the first column of the rows and sorts the texts, since the row order depends on the
    // view's current sort. An expected list must be sorted in the same way before it is compared.
    static QStringList ShownAddresses(const TLumora& window) {
        QStringList shown;
        const QAbstractItemModel* model = PaneOf<UrlPane>(window).view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.append(model->index(row, 0).data().toString());
        shown.sort();
        return shown;
    }

    // Answers file dialogs with this path and keeps each request for later checks. The hook stays
    // in place until another one is assigned.
    void ChooseFile(const QString& path) {
        answerFileDialog = [this, path](const FileRequest& request) {
            requests.append(request);
            return FileChoice{{path}, request.selectedFilter};
        };
    }

    // Filled in the order the dialogs were asked for, so requests[1] belongs to the second import
    // of a test.
    QList<FileRequest> requests;
};

// Each kind of file, end to end: the records are added once, in the list's order, urls.dat holds
// them, the list shows them and the user hears how many came.
TEST_F(UrlImportTest, importsHtmlArchiveAndTextFiles) {
    // The part is quoted-printable: =3D stands for the equals sign after href, and =C3=BC for the
    // two UTF-8 bytes of ü. The link can only be found and read correctly if the part is decoded
    // first.
    const QByteArray archive = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
                               "--b\r\nContent-Type: text/html; charset=utf-8\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                               "<a href=3D\"http://mht.test/=C3=BC\">x</a>\r\n--b--\r\n";
    // The added addresses are listed in the order they must have in urls.dat, which need not be
    // their order in the content.
    struct Source {
        QString name;
        QByteArray content;
        QStringList added;
    };
    const std::vector<Source> sources = {
        {u"page.HTML"_s,
         "<a href=\"http://b.test/\">b</a><a href='http://A.test/'>a</a> http://a.test/",
         {u"http://A.test/"_s, u"http://b.test/"_s}},
        {u"saved.mht"_s, archive, {u"http://mht.test/ü"_s}},
        {u"list.txt"_s, "http://t.test/1 \nhttp://t.test/2\n", {u"http://t.test/1"_s, u"http://t.test/2"_s}},
    };
    auto window = StartOnProject();
    QStringList expected = {u"http://existing.test/"_s};
    // One window takes the three files in turn, so the expected list grows from 1 address to 3,
    // then 4, then 6.
    for (const Source& source : sources) {
        // Without this the count below would include the messages of earlier rounds.
        messages.shown.clear();
        ChooseFile(folder.write(u"in/"_s + source.name, source.content));
        PaneOf<UrlPane>(*window).ImportURLsFromFile1Click();
        ASSERT_TRUE(WaitForImport(*window)) << source.name.toStdString();
        expected += source.added;
        EXPECT_EQ(SavedAddresses(), expected) << source.name.toStdString();
        ASSERT_EQ(messages.shown.size(), 1);
        // The trailing spaces belong to the message. For page.HTML, with two addresses, the text
        // is "URLs added - 2" followed by five spaces.
        EXPECT_EQ(messages.shown[0].text,
                  u"URLs added - "_s + QString::number(source.added.size()) + u"     "_s);
        EXPECT_EQ(messages.shown[0].caption, u"Information..."_s);
    }
    QStringList shown = expected;
    shown.sort();
    EXPECT_EQ(ShownAddresses(*window), shown);
    EXPECT_EQ(SelectedRow(PaneOf<UrlPane>(*window).view()), 0);
    EXPECT_FALSE(PaneOf<MainStatusBar>(*window).progressBar()->isVisible());
    SaveScreenshot(*window, u"url-list-after-import.png"_s);

    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests[0].caption, u"Open:"_s);
    EXPECT_EQ(requests[0].mode, FileRequest::Mode::Open);
    EXPECT_TRUE(requests[0].filters.startsWith(u"HTML document(*.html;*.htm)"_s));
    // The first request comes before any import, so the second is the earliest that can offer a
    // remembered folder.
    EXPECT_EQ(requests[1].folder, folder.file(u"in"_s)) << "the folder of the last import is offered";
    window->close();
    EXPECT_TRUE(readIni().contains(u"ImportDirectory="_s + folder.file(u"in"_s)));
}

// An import does not leave out addresses the list already holds: each round appends its record
// again. A cancelled dialog starts no import, so that part checks the window at once, without
// waiting.
TEST_F(UrlImportTest, theSameFileTwiceAddsItsLinksTwiceAndACancelledDialogNothing) {
    auto window = StartOnProject();
    const QString path = folder.write(u"one.txt"_s, "http://twice.test/ x");
    for (int round = 0; round < 2; ++round) {
        ChooseFile(path);
        PaneOf<UrlPane>(*window).ImportURLsFromFile1Click();
        ASSERT_TRUE(WaitForImport(*window));
    }
    // One existing record and one from each round. The address ends at the space, so the x after
    // it is not taken.
    EXPECT_EQ(SavedAddresses(),
              (QStringList{u"http://existing.test/"_s, u"http://twice.test/"_s, u"http://twice.test/"_s}));

    messages.shown.clear();
    // A FileChoice without a path is how the hook reports that the user cancelled.
    answerFileDialog = [](const FileRequest&) {
        return FileChoice{};
    };
    PaneOf<UrlPane>(*window).ImportURLsFromFile1Click();
    EXPECT_FALSE(PaneOf<UrlPane>(*window).runningImport());
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 3);
}

TEST_F(UrlImportTest, importsTheClipboardsText) {
    auto window = StartOnProject();
    // The clipboard belongs to the whole process and may still hold the text of an earlier test.
    QApplication::clipboard()->clear();
    PaneOf<UrlPane>(*window).ImportURLsFromClipboard1Click();
    EXPECT_FALSE(PaneOf<UrlPane>(*window).runningImport()) << "an empty clipboard starts nothing";

    // Leading blanks, an empty line and both kinds of line end surround the two addresses, and
    // none of that may become a record or part of one.
    QApplication::clipboard()->setText(u"  http://c.test/1\r\n\r\nhttps://c.test/2 \n  "_s);
    PaneOf<UrlPane>(*window).ImportURLsFromClipboard1Click();
    ASSERT_TRUE(WaitForImport(*window));
    EXPECT_EQ(SavedAddresses(),
              (QStringList{u"http://existing.test/"_s, u"http://c.test/1"_s, u"https://c.test/2"_s}));
    // The import only reads the clipboard, so the text must still be there with its blanks and
    // line ends.
    EXPECT_EQ(QApplication::clipboard()->text(), u"  http://c.test/1\r\n\r\nhttps://c.test/2 \n  "_s);
}

// A clipboard of 100,000 lines is read off the window's thread: the command returns at once with
// the window locked and the bar showing, and the links arrive later.
TEST_F(UrlImportTest, aLargeClipboardIsReadWhileTheWindowGoesOn) {
    // The number makes each address different. With the existing record the list must end at
    // 100,000 + 1 = 100,001 entries.
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += u"http://big.test/page/"_s + QString::number(i) + u" line\n"_s;
    QApplication::clipboard()->setText(text);
    auto window = StartOnProject();
    PaneOf<UrlPane>(*window).ImportURLsFromClipboard1Click();
    // Checked before the test waits for anything, so this sees the state the command left behind.
    // If the import were already over, the checks that follow would mean nothing.
    ASSERT_TRUE(PaneOf<UrlPane>(*window).runningImport());
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isIdle());
    EXPECT_TRUE(PaneOf<MainStatusBar>(*window).progressBar()->isVisible());
    // The refused close must not stop the import either: the full counts below show that it ran to
    // its end.
    window->close();
    EXPECT_TRUE(window->isVisible()) << "closing is refused while the import holds the window";
    ASSERT_TRUE(WaitForImport(*window));
    // The same total is expected in memory, on disk and in the view, so a record lost on the way
    // to one of them is noticed.
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 100001);
    EXPECT_EQ(SavedAddresses().size(), 100001);
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 100001);
}

// A saved page with links no browser could load: the user hears how many were skipped and why.
TEST_F(UrlImportTest, theMessageSaysWhatWasSkippedAndWhy) {
    auto window = StartOnProject();
    // Four links, one for each outcome: #top stays within the page, rel.html is relative and the
    // saved file gives no address to complete it with, mailto is no page, and kept.test is added.
    ChooseFile(folder.write(u"saved.html"_s,
                            "<a href=\"#top\">t</a> <a href=\"rel.html\">r</a> "
                            "<a href=\"mailto:a@b.test\">m</a> <a href=\"http://kept.test/\">k</a>"));
    PaneOf<UrlPane>(*window).ImportURLsFromFile1Click();
    ASSERT_TRUE(WaitForImport(*window));
    EXPECT_EQ(SavedAddresses(), (QStringList{u"http://existing.test/"_s, u"http://kept.test/"_s}));
    ASSERT_EQ(messages.shown.size(), 1);
    // The message gives a total and then one count for each reason: 1 + 1 + 1 = 3 skipped, beside
    // the 1 added.
    EXPECT_EQ(messages.shown[0].text, u"URLs added - 1     \n3 skipped - places within the same page: 1, "
                                      u"mailto links: 1, no page address to resolve against: 1     "_s);
}

// The project's list may grow by 100 bytes only: every command that adds URLs is refused with the
// limit named, and neither urls.dat nor the list changes.
TEST_F(UrlImportTest, theListLimitRefusesEveryAdditionAndLeavesTheFileAlone) {
    const QString urls = dataFile(u"Projects/00000000/urls.dat"_s);
    UrlList existing;
    ASSERT_TRUE(LoadList(urls, existing));
    // The limit is measured from the list itself, so it does not depend on how long a record is.
    // New URL and Paste add one record each, so they are refused only because a single record
    // takes more than the 100 bytes left.
    listLimits.maxTextBytes = ListTextBytes(existing) + 100;
    auto window = StartOnProject();
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    // Gives the Paste command below a URL to paste.
    PaneOf<MainMenus>(*window).menuActions().CopyURL1->trigger();
    // Copy empties the clipboard's old folder in the background, with the window locked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    const QByteArray before = ReadAll(urls);
    // Two reads that both failed would compare equal, so an empty result is ruled out first.
    ASSERT_FALSE(before.isEmpty());
    const QString importFile = folder.write(u"two.txt"_s, "http://a.test/\nhttp://b.test/\n");
    // The name only labels failures. The function returns nothing, which ASSERT requires, and a
    // failed ASSERT inside it leaves that function but not the test.
    struct Command {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Command> commands = {
        {"New URL",
         [&] {
             // The hook fills in the form in the user's place. It receives a plain QDialog, so the
             // cast also proves that the expected form was opened.
             answerDialog = [](QDialog& dialog) {
                 auto* form = qobject_cast<TForm3*>(&dialog);
                 ASSERT_NE(form, nullptr);
                 form->Edit1->setText(u"http://new.test/"_s);
                 form->Button1Click();
             };
             PaneOf<MainMenus>(*window).menuActions().AddURL1->trigger();
         }},
        {"Paste",
         [&] {
             // New URL and Paste have given their answer when trigger returns, so unlike the two
             // imports they need no wait.
             PaneOf<MainMenus>(*window).menuActions().PasteURL1->trigger();
         }},
        {"file import",
         [&] {
             ChooseFile(importFile);
             PaneOf<UrlPane>(*window).ImportURLsFromFile1Click();
             ASSERT_TRUE(WaitForImport(*window));
         }},
        {"clipboard import",
         [&] {
             // Two addresses, as in the file import. Both must be refused together, not just the
             // one that crosses the limit.
             QApplication::clipboard()->setText(u"http://c.test/ http://d.test/"_s);
             PaneOf<UrlPane>(*window).ImportURLsFromClipboard1Click();
             ASSERT_TRUE(WaitForImport(*window));
         }},
    };
    // The commands share one window, and each must leave it as it was found: the next one needs
    // the same single record and a free window to start from.
    for (const Command& command : commands) {
        messages.shown.clear();
        command.run();
        ASSERT_EQ(messages.shown.size(), 1) << command.name;
        EXPECT_EQ(messages.shown[0].text, ListFullMessage(listLimits)) << command.name;
        EXPECT_EQ(messages.shown[0].caption, u"Error..."_s) << command.name;
        EXPECT_EQ(ReadAll(urls), before) << command.name;
        EXPECT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 1) << command.name;
        EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 1) << command.name;
        EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle()) << command.name;
    }
}

// The loader leaves the window free: when another project is opened while the page's links are
// collected, neither project's list gets them and the loader hears why.
TEST_F(UrlImportTest, anotherProjectOpenedDuringTheLoadersImportGetsNothing) {
    // The second project holds one record as well, so only its content tells the two lists apart,
    // not its size.
    WriteProject(folder.path(), {FixtureKey(200), "00000001", "B", "", "01/01/2020 10:00:00", ""},
                 {MakeUrlRecord({FixtureKey(2), "http://other.test/", "Other", "200"})});
    const QString first = dataFile(u"Projects/00000000/urls.dat"_s);
    const QString second = dataFile(u"Projects/00000001/urls.dat"_s);
    const QByteArray firstBefore = ReadAll(first);
    const QByteArray secondBefore = ReadAll(second);
    auto window = StartOnProject();
    ASSERT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 1);
    // Kept as a copy, to prove later that the other project's record has taken its place.
    const QByteArray openFirst = PaneOf<UrlPane>(*window).urlList()[0];
    PageLinks page;
    page.address = u"http://page.test/index.html"_s;
    page.anchors = {u"http://page.test/a"_s, u"http://page.test/b"_s};
    // Stays empty until the callback runs, so "no answer yet" differs from an answer with nothing
    // added. The callback writes to it by reference, so it has to live until the import has
    // answered.
    std::optional<ImportResult> heard;
    PaneOf<UrlPane>(*window).AddPageLinks(page, [&heard](const ImportResult& result) { heard = result; });
    // The project must change while the links are still being collected, otherwise this case is
    // not reached.
    ASSERT_TRUE(PaneOf<UrlPane>(*window).runningImport());
    SelectRow(PaneOf<ProjectPane>(*window).view(), 1);
    ASSERT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 1);
    ASSERT_NE(PaneOf<UrlPane>(*window).urlList()[0], openFirst) << "the other project is open";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return heard.has_value() && PaneOf<WindowShared>(*window).isIdle(); }, 60000));
    EXPECT_EQ(heard->added, 0);
    EXPECT_EQ(heard->failure,
              u"Nothing was added: another project was opened while the URLs were collected.     "_s);
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 1);
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 1);
    EXPECT_EQ(ReadAll(first), firstBefore);
    EXPECT_EQ(ReadAll(second), secondBefore);
}

// The list cannot be saved after an import of a list sorted off the window's thread: when the
// caller hears of it, the records are out again and no row names one of them, and the rows show
// in their order.
TEST_F(UrlImportTest, anImportThatCannotBeSavedLeavesNoRowOfItsRecords) {
    // With this value even a list of one row is sorted off the window's thread.
    backgroundSortRows = 1;
    auto window = StartOnProject();
    ASSERT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 1);
    // A folder where urls.dat was: no save can replace it.
    const QString urls = dataFile(u"Projects/00000000/urls.dat"_s);
    // Done only after the project was loaded, so the record is already in memory. The file goes
    // first because mkpath cannot create a folder where a file stands, and the inner folder keeps
    // the new one from being empty.
    ASSERT_TRUE(QFile::remove(urls));
    ASSERT_TRUE(QDir().mkpath(urls + u"/in-the-way"_s));
    PageLinks page;
    page.address = u"http://page.test/index.html"_s;
    page.anchors = {u"http://page.test/b"_s, u"http://page.test/a"_s};
    std::optional<ImportResult> heard;
    // No count can be -1, so a callback that never ran cannot pass for a good result.
    qsizetype rowsThen = -1;
    qsizetype strayRows = -1;
    // The rows are counted inside the callback, because this is the moment the caller may use
    // them. After the wait they could have been put right already.
    PaneOf<UrlPane>(*window).AddPageLinks(page, [&](const ImportResult& result) {
        heard = result;
        const UrlRows& rows = PaneOf<UrlPane>(*window).urlRows();
        rowsThen = rows.size();
        strayRows = 0;
        // A row names its record by index. With one record left only index 0 is valid, so a row
        // still naming one of the two withdrawn records, at index 1 or 2, counts as stray.
        for (qsizetype row = 0; row < rows.size(); ++row)
            strayRows += rows.recordIndex(row) >= PaneOf<UrlPane>(*window).urlList().size() ? 1 : 0;
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return heard.has_value() && PaneOf<WindowShared>(*window).isIdle(); }, 60000));
    EXPECT_EQ(heard->added, 0);
    EXPECT_FALSE(heard->failure.isEmpty());
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 1);
    EXPECT_EQ(rowsThen, 1);
    EXPECT_EQ(strayRows, 0);
    // The sort may outlast the callback, so the view is read only when it has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PaneOf<UrlPane>(*window).sortingUrls(); }, 30000));
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 1);
    EXPECT_EQ(ShownAddresses(*window), QStringList{u"http://existing.test/"_s});
}

// The session ends while links are still being collected: nothing is added or saved half-way.
TEST_F(UrlImportTest, anEndOfSessionDuringAnImportChangesNothing) {
    // So many links keep the import busy long enough for the session to end in the middle of it.
    QByteArray big;
    for (int i = 0; i < 300000; ++i)
        big += "<a href=\"http://end.test/" + QByteArray::number(i) + "\">x</a>\n";
    ChooseFile(folder.write(u"big.html"_s, big));
    auto window = StartOnProject();
    PaneOf<UrlPane>(*window).ImportURLsFromFile1Click();
    ASSERT_TRUE(PaneOf<UrlPane>(*window).runningImport());
    window->EndSession();
    // The import stops at its next check; then the ordered shutdown runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isClosing(); }, 10000));
    EXPECT_FALSE(PaneOf<UrlPane>(*window).runningImport());
    // An end of session must not be held up by a message box, so the user hears nothing about the
    // abandoned import.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(SavedAddresses(), QStringList{u"http://existing.test/"_s});
}

} // namespace
} // namespace lumora::test
