// The window's update keeps the history too: the changed URL is marked in the list and its
// History window compares the two captures.
#include "common/fixedtext.h"
#include "tests/support/localwebserver.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/history/updatechanges.h"
#include "workbench/history/window/thistoryfrm.h"
#include "workbench/window/listselection.h"
#include "workbench/window/urllistmodel.h"

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

namespace lumora::test {
namespace {

// Text and box colour both come from the arguments, so two versions of the page can differ in the
// text diff and in the screenshot alike.
QByteArray Page(const char* sentence, const char* colour) {
    return QByteArray("<html><head><title>Watched</title></head><body><p>") + sentence +
           "</p><div style=\"width:300px;height:120px;background:" + colour + "\"></div></body></html>";
}

// A page of many lines that all change with its word: a text diff that takes a while.
QByteArray ManyLines(const char* word) {
    QByteArray body;
    // 4001 is prime and 7919 is no multiple of it, so the 4000 numbers are all different and come
    // in scattered order: 0, 3918, 3835 and so on. No line of one version repeats another.
    for (int n = 0; n < 4000; ++n)
        body += "<p>" + QByteArray(word) + ' ' + QByteArray::number(n * 7919 % 4001) + "</p>";
    return "<html><head><title>Lines</title></head><body>" + body + "</body></html>";
}

// Serves one page whose content a test can swap and one that stays the same, with a project that
// holds a URL record for each. The tests find the rows again by the records' keys, not by their
// position.
class HistoryWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        // QFile::copy does not overwrite, so this also needs a data folder that has no qzupdate in
        // it yet.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QZUPDATE_PROGRAM), dataFile(QStringLiteral("qzupdate"))));
        page->set(Page("Before the change.", "rgb(0,0,200)"));
        server.addChangingPage("/watched.html", page);
        server.addPage("/still.html",
                       "<html><head><title>Still</title></head><body><p>Still.</p></body></html>");
        ASSERT_TRUE(server.start());
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "Watched", "", "01/01/2020 10:00:00", ""},
                     {MakeUrlRecord({FixtureKey(1), server.url(u"/watched.html"_qs).toEncoded(), "", ""}),
                      MakeUrlRecord({FixtureKey(2), server.url(u"/still.html"_qs).toEncoded(), "", ""})});
    }

    // Starts an update through its dialog and returns once the run has ended and changes.html is
    // in the project folder. A changes.html left by an earlier run ends the second wait at once,
    // so it has to be removed before another call. A failed ASSERT leaves only this function,
    // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    static void RunUpdate(TLumora& window) {
        PaneOf<UrlPane>(window).Update1Click();
        TUpdatePreviewFrm* dialog = PaneOf<UrlPane>(window).updateDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->UpDown1->setValue(2);
        dialog->Btn1->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !PaneOf<WindowShared>(window).updateRunActive() &&
                       PaneOf<WindowShared>(window).isIdle();
            },
            120000));
        // The comparisons end on threads of their own after the run.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QFile::exists(PaneOf<WindowShared>(window).project().folder +
                                     QStringLiteral("/changes.html"));
            },
            60000));
    }
    // Searches in the order of urlRows(), since the result is used as a row of the view and its
    // model. Gives -1 when no row has the key.
    static int RowOf(TLumora& window, const QByteArray& key) {
        for (qsizetype row = 0; row < PaneOf<UrlPane>(window).urlRows().size(); ++row) {
            if (PaneOf<UrlPane>(window).urlRows().key(row, PaneOf<UrlPane>(window).urlList()) == key)
                return int(row);
        }
        return -1;
    }

    LocalWebServer server;
    // The server is given this same object, so set() changes what later requests get without the
    // server being started again.
    std::shared_ptr<ChangingPage> page = std::make_shared<ChangingPage>();
};

TEST_F(HistoryWindowTest, TheChangedURLIsMarkedAndItsHistoryComparesBothCaptures) {
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    ASSERT_NO_FATAL_FAILURE(RunUpdate(*window));
    auto* model = qobject_cast<UrlListModel*>(PaneOf<UrlPane>(*window).view()->model());
    ASSERT_NE(model, nullptr);
    // After the first run there is only one capture of the page and nothing to compare it with, so
    // no mark is due yet.
    EXPECT_FALSE(model->isMarkedChanged(RowOf(*window, FixtureKey(1))));

    page->set(Page("After the change.", "rgb(230,120,0)"));
    // Without this the first run's file would satisfy the wait in RunUpdate before the second
    // run's comparisons were done.
    QFile::remove(PaneOf<WindowShared>(*window).project().folder + QStringLiteral("/changes.html"));
    ASSERT_NO_FATAL_FAILURE(RunUpdate(*window));
    const int watched = RowOf(*window, FixtureKey(1));
    const int still = RowOf(*window, FixtureKey(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->isMarkedChanged(watched); }, 30000));
    // Checked only after the other row has its mark, so a mark that is merely late is less likely
    // to pass for a missing one.
    EXPECT_FALSE(model->isMarkedChanged(still));
    // The mark is painted into the row's picture. The page's own new colour, 230, 120, 0, is close
    // to the mark's 255, 140, 0 but not equal, so the exact comparison tells them apart.
    const QPixmap marked = model->data(model->index(watched, 0), Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(marked.toImage().pixelColor(UrlListModel::ChangeMarkRect().center()), QColor(255, 140, 0));
    const QPixmap plain = model->data(model->index(still, 0), Qt::DecorationRole).value<QPixmap>();
    EXPECT_NE(plain.toImage().pixelColor(UrlListModel::ChangeMarkRect().center()), QColor(255, 140, 0));

    // The marks come back when the project is opened again: they are read from the project folder.
    window.reset();
    window = StartWindow();
    window->AppLoadedTimerTimer();
    SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
    // The earlier pointer belongs to the window that was just destroyed, so the model has to be
    // taken from the new window's view.
    model = qobject_cast<UrlListModel*>(PaneOf<UrlPane>(*window).view()->model());
    EXPECT_TRUE(model->isMarkedChanged(RowOf(*window, FixtureKey(1))));
    EXPECT_FALSE(model->isMarkedChanged(RowOf(*window, FixtureKey(2))));

    SelectRow(PaneOf<UrlPane>(*window).view(), RowOf(*window, FixtureKey(1)));
    PaneOf<UrlPane>(*window).History1Click();
    // History1Click returns while the History window stays open, so the test can look it up among
    // the main window's children and work with it directly.
    auto* history = window->findChild<THistoryFrm*>();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->captureModel().rowCount(), 2);
    // One sentence was replaced, which counts as one line added and one removed.
    EXPECT_EQ(history->captureModel().index(0, CaptureListModel::Text).data().toString(), u"+1 / -1"_qs);
    // The comparison is filled in some time after the window opens; a picture in "after" is the
    // sign that it has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->comparison().after.isNull(); }, 30000));
    const CaptureComparison& shown = history->comparison();
    EXPECT_FALSE(shown.before.isNull());
    EXPECT_GT(shown.change.imageChange, 0.0);
    ASSERT_FALSE(shown.change.regions.isEmpty());
    const QRect box = shown.change.regions[0];
    // One pixel in from the left edge at half height lies on the outline. Its red occurs in
    // neither version of the page, so it can only come from the overlay.
    EXPECT_EQ(shown.overlay.pixelColor(box.left() + 1, box.center().y()), QColor(220, 0, 0));
    EXPECT_TRUE(history->diffText().contains(u"-Before the change."_qs)) << history->diffText().toStdString();
    EXPECT_TRUE(history->diffText().contains(u"+After the change."_qs));
    history->setView(THistoryFrm::View::Overlay);
    EXPECT_EQ(history->view(), THistoryFrm::View::Overlay);
    SaveScreenshot(*history, QStringLiteral("history-window.png"));
    history->close();
}

// The run holds the window until its history has ended: once the window is free again, the
// record of the run's changes, changes.html and every mark are there, and a next run or another
// project cannot come in beside the comparisons still going on in the project folder.
TEST_F(HistoryWindowTest, TheWindowIsFreeOnlyOnceTheRunsHistoryHasEnded) {
    constexpr int kPages = 8;
    RecordList records;
    for (int n = 0; n < kPages; ++n) {
        // The path is the same for all eight records, so one page->set() changes them all at once,
        // while the query gives each an address of its own.
        const QString address = u"/watched.html?copy=" + QString::number(n);
        records.append(MakeUrlRecord({FixtureKey(10 + n), server.url(address).toEncoded(), "", ""}));
    }
    // Takes the place of the project from SetUp, under the same key and folder number, and has to
    // be written before the window starts.
    WriteProject(folder.path(), {FixtureKey(100), "00000000", "Watched", "", "01/01/2020 10:00:00", ""},
                 records);
    page->set(ManyLines("before"));
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    ASSERT_NO_FATAL_FAILURE(RunUpdate(*window));
    page->set(ManyLines("after"));

    // This run is not started through RunUpdate, because its extra wait for changes.html would
    // hide a window that came free too early.
    PaneOf<UrlPane>(*window).Update1Click();
    TUpdatePreviewFrm* dialog = PaneOf<UrlPane>(*window).updateDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->UpDown1->setValue(4);
    dialog->Btn1->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !PaneOf<WindowShared>(*window).updateRunActive() && PaneOf<WindowShared>(*window).isIdle();
        },
        120000));

    // Nothing below waits any more: the record, the report and the marks must already be there at
    // the moment the window reports itself idle.
    const UpdateChanges changes = ReadUpdateChanges(PaneOf<WindowShared>(*window).project().folder);
    EXPECT_EQ(changes.compared, kPages);
    EXPECT_EQ(changes.changed.size(), kPages);
    EXPECT_TRUE(ReadAll(PaneOf<WindowShared>(*window).project().folder + QStringLiteral("/changes.html"))
                    .contains("+after "));
    auto* model = qobject_cast<UrlListModel*>(PaneOf<UrlPane>(*window).view()->model());
    ASSERT_NE(model, nullptr);
    for (int n = 0; n < kPages; ++n)
        EXPECT_TRUE(model->isMarkedChanged(RowOf(*window, FixtureKey(10 + n)))) << n;
}

} // namespace
} // namespace lumora::test
