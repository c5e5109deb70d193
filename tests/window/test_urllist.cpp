/*
 * Checks what the URL list shows for a project: status texts, colours, icons, order, selection and
 * which commands are enabled. The tests write projects to disk, start a window that loads them and
 * read the cells through the view's model. backgroundSortRows decides whether a click on a header
 * sorts at once or off the window's thread, and in the second case the event loop must run until
 * sortingUrls is false before the new order can be read. A record's key also names its icon file,
 * which ties the icon to the URL and not to a row.
 */
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/urllistmodel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

class UrlListTest : public MainWindowTest {
protected:
    // One project whose URLs are in every state; the 200 row has a red site icon, the 302 row a
    // broken icon file.
    void WriteStatesProject() {
        // Creation dates fall from record to record while update dates rise, so record n stands in
        // row n at the start, and zero.test comes first by Created but last by Updated. The last
        // character goes with the state expected later: '0' on the rows shown as failed, '7' on
        // those shown as reached.
        const RecordList urls{
            MakeUrlRecord({FixtureKey(0), "http://never.test/", "Never probed", "", "01/05/2020 10:00:00"}),
            MakeUrlRecord({FixtureKey(1), "http://missing.test/", "Missing", "404", "01/04/2020 10:00:00",
                           "02/01/2020 10:00:00", '0'}),
            MakeUrlRecord({FixtureKey(2), "http://moved.test/", "Moved", "302", "01/03/2020 10:00:00",
                           "02/02/2020 10:00:00", '7'}),
            MakeUrlRecord({FixtureKey(3), "http://ok.test/", "<b>Ok</b> page", "200", "01/02/2020 10:00:00",
                           "02/03/2020 10:00:00", '7'}),
            MakeUrlRecord({FixtureKey(4), "http://zero.test/", "Zero", "0", "01/01/2020 10:00:00",
                           "02/04/2020 10:00:00", '0'}),
        };
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "States", "", "01/01/2020 10:00:00", ""},
                     urls);
        // QImage::save creates no folders, so the project must be written before its icon. A
        // failed ASSERT here leaves only this helper, not the calling test.
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(iconPath(3), "ICO"));
        // The name is right but the content is no image, which brings out the case where the icon
        // file exists and cannot be read.
        folder.write(QStringLiteral("Projects/00000000/Icon/") + QString::fromLatin1(FixtureKey(2)) +
                         QStringLiteral(".ico"),
                     "not an icon");
    }

    // Built from the record's key and not from its row, so the path stays right whatever the sort
    // order is.
    QString iconPath(int n) const {
        return dataFile(QStringLiteral("Projects/00000000/Icon/") + QString::fromLatin1(FixtureKey(n)) +
                        QStringLiteral(".ico"));
    }

    // The project has to be on disk before the window loads it. No project is selected here: after
    // the timer's handler has run, the tests find its URLs already shown.
    std::unique_ptr<TLumora> OpenStatesProject() {
        WriteStatesProject();
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        return window;
    }

    // Takes the number of a section as the view counts them, not a UrlColumn. Column does that
    // translation.
    static QModelIndex Cell(const TLumora& window, int row, int column) {
        return PaneOf<UrlPane>(window).view()->model()->index(row, column);
    }

    // Finds the section by its meaning, so the tests do not depend on the layout of the columns.
    // The static_cast is not checked at run time: it needs the view to hold a UrlListModel
    // directly, with no proxy model in between.
    static QString Column(const TLumora& window, UrlColumn column, int row) {
        const auto* model = static_cast<const UrlListModel*>(PaneOf<UrlPane>(window).view()->model());
        return Cell(window, row, model->sectionOf(column)).data().toString();
    }

    // Keeps the order of the rows, since that order is what the sorting tests compare.
    static QStringList Urls(const TLumora& window) {
        QStringList urls;
        for (int row = 0; row < PaneOf<UrlPane>(window).view()->model()->rowCount(); ++row)
            urls.append(Column(window, UrlColumn::Url, row));
        return urls;
    }

    // Sends a mouse click, so the header's own handling of clicks is part of the test. The point
    // lies 5 pixels inside the section's left edge at half height: for a section at 200 in a
    // header 24 high it is (205, 12). The section must not be hidden.
    static void ClickHeader(QTreeView* view, int section) {
        QHeaderView* header = view->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }
};

TEST_F(UrlListTest, RowsShowTheirStatusIconColourAndOwnSiteIcon) {
    auto window = OpenStatesProject();
    // Watches the model until the test ends and aborts at the first broken model rule. Declared
    // after the window, it is destroyed before the model it watches.
    QAbstractItemModelTester tester(PaneOf<UrlPane>(*window).view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).urlCountText(), QStringLiteral("URLs: 5"));
    EXPECT_EQ(SelectedRow(PaneOf<UrlPane>(*window).view()), 0);
    ASSERT_EQ(Urls(*window).size(), 5);

    struct Case {
        int row;
        const char* status;
        UrlState state;
        QColor background;
    };
    // An invalid QColor means that the cell asks for no background. An empty status is not a
    // failure and stays plain, while "0" has no text to go with it, is shown as it is and counts
    // as failed like the 404.
    const Case cases[] = {
        {0, "", UrlState::NeverProbed, QColor()},
        {1, "404 Not Found", UrlState::Failed, QColor(0xFA, 0xDC, 0xDC)},
        {2, "302 Found", UrlState::Reached, QColor()},
        {3, "200 Ok", UrlState::Reached, QColor()},
        {4, "0", UrlState::Failed, QColor(0xFA, 0xDC, 0xDC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Column(*window, UrlColumn::Status, c.row), QString::fromLatin1(c.status));
        EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().state(c.row, PaneOf<UrlPane>(*window).urlList()),
                  c.state);
        EXPECT_EQ(Cell(*window, c.row, 0).data(Qt::BackgroundRole).value<QColor>(), c.background);
    }
    // The tags in the title are ordinary characters, so the model must hand them out unchanged.
    EXPECT_EQ(Column(*window, UrlColumn::Title, 3), QStringLiteral("<b>Ok</b> page"));

    // The site icon sits right of the state image: red for the 200 row; a broken icon file shows a
    // blank square (not the icon of another row) and is deleted; no file, a blank square too.
    auto siteIconPixel = [&](int row) {
        // State image and site icon are parts of one pixmap, and x = 26 falls into the site icon.
        // The icon written for the test is a single colour, so the exact point inside it does not
        // matter.
        return Cell(*window, row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(26, 8);
    };
    EXPECT_EQ(siteIconPixel(3), QColor(Qt::red));
    EXPECT_EQ(siteIconPixel(2), QColor(Qt::white));
    EXPECT_EQ(siteIconPixel(0), QColor(Qt::white));
    // Looked at after the pixels, when the icon has been asked for. Only the unreadable file may
    // be gone.
    EXPECT_FALSE(QFileInfo::exists(iconPath(2)));
    EXPECT_TRUE(QFileInfo::exists(iconPath(3)));
    SaveScreenshot(*window, QStringLiteral("url-states.png"));
}

TEST_F(UrlListTest, StatusSortAndThreeClicksKeepTheSelectedUrl) {
    auto window = OpenStatesProject();
    const auto* model = static_cast<const UrlListModel*>(PaneOf<UrlPane>(*window).view()->model());
    // Row 3 is this URL only in the starting order, so it has to be selected before the first
    // click.
    SelectRow(PaneOf<UrlPane>(*window).view(), 3); // http://ok.test/
    const int statusSection = model->sectionOf(UrlColumn::Status);

    ClickHeader(PaneOf<UrlPane>(*window).view(), statusSection);
    // Never probed first, then "0", then 200, 302 and 404.
    EXPECT_EQ(Urls(*window),
              (QStringList{u"http://never.test/"_qs, u"http://zero.test/"_qs, u"http://ok.test/"_qs,
                           u"http://moved.test/"_qs, u"http://missing.test/"_qs}));
    // A second click on the same header turns the order round, so the 404 row leads. A third click
    // turns it back to ascending, and there is no unsorted state in between.
    ClickHeader(PaneOf<UrlPane>(*window).view(), statusSection);
    EXPECT_EQ(Urls(*window).first(), QStringLiteral("http://missing.test/"));
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    ClickHeader(PaneOf<UrlPane>(*window).view(), statusSection);
    EXPECT_EQ(Urls(*window).first(), QStringLiteral("http://never.test/"));
    // The selection follows the URL and not the row number: ok.test started in row 3 and is now in
    // row 2, behind never.test and zero.test.
    EXPECT_EQ(Column(*window, UrlColumn::Url, SelectedRow(PaneOf<UrlPane>(*window).view())),
              QStringLiteral("http://ok.test/"));

    // Another column starts ascending, so the oldest creation date comes first.
    ClickHeader(PaneOf<UrlPane>(*window).view(), model->sectionOf(UrlColumn::Created));
    EXPECT_EQ(Urls(*window).first(), QStringLiteral("http://zero.test/"));
    // A URL without an update date sorts before all dates, and the latest date comes last.
    ClickHeader(PaneOf<UrlPane>(*window).view(), model->sectionOf(UrlColumn::Updated));
    EXPECT_EQ(Urls(*window).first(), QStringLiteral("http://never.test/"));
    EXPECT_EQ(Urls(*window).last(), QStringLiteral("http://zero.test/"));
    // The character < sorts before letters, which puts this title ahead of Missing, Moved, Never
    // probed and Zero.
    ClickHeader(PaneOf<UrlPane>(*window).view(), model->sectionOf(UrlColumn::Title));
    EXPECT_EQ(Column(*window, UrlColumn::Title, 0), QStringLiteral("<b>Ok</b> page"));
    EXPECT_EQ(Column(*window, UrlColumn::Url, SelectedRow(PaneOf<UrlPane>(*window).view())),
              QStringLiteral("http://ok.test/"));

    // The sort is kept for the next start.
    window->close();
    // The second window starts after the first was closed and gets no click, so the order by title
    // can only come from the saved settings.
    auto again = StartWindow();
    again->AppLoadedTimerTimer();
    EXPECT_EQ(Column(*again, UrlColumn::Title, 0), QStringLiteral("<b>Ok</b> page"));
}

// What the view shows after a header click: the addresses in order, the selected one, the arrow.
struct SortShown {
    QStringList urls;
    QString selected;
    Qt::SortOrder arrow;
    bool operator==(const SortShown&) const = default;
};

// A list sorted off the window's thread shows the same rows in the same order, keeps the same URL
// selected and shows the same arrow as one sorted at once, click after click; while it is sorted
// the view keeps its rows and the window takes no command.
TEST_F(UrlListTest, ABackgroundSortShowsWhatASortAtOnceShows) {
    WriteStatesProject();
    // Repeated clicks on Status and Url cover turning the order round and back, the others the
    // change to a new column.
    const UrlColumn clicks[] = {UrlColumn::Status,  UrlColumn::Status, UrlColumn::Status, UrlColumn::Created,
                                UrlColumn::Updated, UrlColumn::Title,  UrlColumn::Url,    UrlColumn::Url};
    // Runs the same clicks in a new window and records what is shown after each. A threshold of 1
    // sends the five rows to the background, while 1,000,000 keeps the sort on the window's
    // thread.
    const auto clickAll = [&](bool background) {
        std::vector<SortShown> shown;
        backgroundSortRows = background ? 1 : 1000000;
        // Both windows start from the same settings: the first one's sort is not kept.
        QFile::remove(dataFile(QStringLiteral("kvt.ini")));
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        const auto* model = static_cast<const UrlListModel*>(PaneOf<UrlPane>(*window).view()->model());
        SelectRow(PaneOf<UrlPane>(*window).view(), 3); // http://ok.test/
        for (UrlColumn column : clicks) {
            const QStringList before = Urls(*window);
            ClickHeader(PaneOf<UrlPane>(*window).view(), model->sectionOf(column));
            // Proves that the threshold had its effect. If both runs took the same path, their
            // agreement would say nothing.
            EXPECT_EQ(PaneOf<UrlPane>(*window).sortingUrls(), background);
            // These checks need a sort that is still unfinished, so they come before the wait.
            // Until it ends, the old rows stay readable, commands are refused and the cursor shows
            // that the window is busy.
            if (PaneOf<UrlPane>(*window).sortingUrls()) {
                EXPECT_EQ(Urls(*window), before) << "the rows move only once they are sorted";
                EXPECT_FALSE(PaneOf<WindowShared>(*window).CommandMayStart());
                EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !PaneOf<UrlPane>(*window).sortingUrls(); }, 30000));
            }
            // Holds for both ways of sorting: once the rows are in place, the cursor is back to
            // normal and commands may start again.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_TRUE(PaneOf<WindowShared>(*window).CommandMayStart());
            shown.push_back({Urls(*window),
                             Column(*window, UrlColumn::Url, SelectedRow(PaneOf<UrlPane>(*window).view())),
                             PaneOf<UrlPane>(*window).view()->header()->sortIndicatorOrder()});
        }
        window->close();
        return shown;
    };
    const std::vector<SortShown> atOnce = clickAll(false);
    const std::vector<SortShown> inBackground = clickAll(true);
    // The loop uses one index for both lists, so their lengths must agree first.
    ASSERT_EQ(atOnce.size(), inBackground.size());
    for (size_t click = 0; click < atOnce.size(); ++click) {
        SCOPED_TRACE(click);
        EXPECT_EQ(inBackground[click].urls, atOnce[click].urls);
        // Compared with the known address too, since two runs that both lost the selection would
        // still match each other.
        EXPECT_EQ(inBackground[click].selected, QStringLiteral("http://ok.test/"));
        EXPECT_EQ(inBackground[click].selected, atOnce[click].selected);
        EXPECT_EQ(inBackground[click].arrow, atOnce[click].arrow);
    }
    // One fixed result besides the comparison: two runs that were wrong in the same way would
    // otherwise pass.
    EXPECT_EQ(atOnce[0].urls.first(), QStringLiteral("http://never.test/"));
}

// A project opened while the old one's rows are being sorted: that sort is dropped, the new
// project's rows show in the new order, and no update run starts on rows about to move.
TEST_F(UrlListTest, ASortOfRowsThatChangedMeanwhileIsDropped) {
    WriteStatesProject();
    // Written in the order B, C, A, so the expected a, b, c can only come from sorting and not
    // from the order in the file.
    WriteProject(folder.path(), {FixtureKey(101), "00000001", "Second", "", "01/01/2020 10:00:00", ""},
                 {MakeUrlRecord({FixtureKey(10), "http://b.second.test/", "B", "200"}),
                  MakeUrlRecord({FixtureKey(11), "http://c.second.test/", "C", "404"}),
                  MakeUrlRecord({FixtureKey(12), "http://a.second.test/", "A", ""})});
    backgroundSortRows = 1;
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    // The row of the open project is asked for and not assumed. With two projects, the other one
    // is then row 1 or row 0.
    const int states = PaneOf<WindowShared>(*window).project().row;
    const auto* model = static_cast<const UrlListModel*>(PaneOf<UrlPane>(*window).view()->model());
    ClickHeader(PaneOf<UrlPane>(*window).view(), model->sectionOf(UrlColumn::Title));
    // Everything below is about a sort still under way, so the test stops here if it has already
    // ended.
    ASSERT_TRUE(PaneOf<UrlPane>(*window).sortingUrls());
    // The refusal must show in the return value and also leave no run marked as active.
    EXPECT_FALSE(PaneOf<UrlPane>(*window).StartUpdateRun(UpdateChoice{}));
    EXPECT_FALSE(PaneOf<WindowShared>(*window).updateRunActive());

    // Replaces the rows while the sort of the old ones still runs. Its result refers to rows that
    // are gone and must not be applied.
    SelectRow(PaneOf<ProjectPane>(*window).view(), states == 0 ? 1 : 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !PaneOf<UrlPane>(*window).sortingUrls(); }, 30000));
    // Qt keeps override cursors on a stack, so a dropped sort that did not take its own off would
    // leave the busy cursor for good.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Urls(*window), (QStringList{u"http://a.second.test/"_qs, u"http://b.second.test/"_qs,
                                          u"http://c.second.test/"_qs}));
    // Only the three URLs of the second project may remain, with none of the first project's five
    // among them.
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 3);
    EXPECT_TRUE(PaneOf<WindowShared>(*window).CommandMayStart());
}

TEST_F(UrlListTest, ARunningUrlIsGreenWithTheArrows) {
    auto window = OpenStatesProject();
    // The const is cast away so the test can set marks itself, without starting an update run.
    auto& rows = const_cast<UrlRows&>(PaneOf<UrlPane>(*window).urlRows());
    // A mark takes precedence over the stored result: row 1 holds a 404 and would otherwise be
    // Failed with the pink background. Mark '1' gives Updating and '2' gives Probing, each with
    // its own green.
    rows.setActivityMark(1, '1');
    rows.setActivityMark(2, '2');
    EXPECT_EQ(Cell(*window, 1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xC8, 0xF0, 0xE1));
    EXPECT_EQ(Cell(*window, 2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xCD, 0xF0, 0xA0));
    EXPECT_EQ(rows.state(1, PaneOf<UrlPane>(*window).urlList()), UrlState::Updating);
    EXPECT_EQ(rows.state(2, PaneOf<UrlPane>(*window).urlList()), UrlState::Probing);
}

// Starts with a project that has no URLs: a new one can be added, but there is nothing to cut,
// copy, check or select, and nothing to paste yet.
TEST_F(UrlListTest, ToolbarFollowsTheProjectTheRowsAndTheClipboard) {
    WriteProject(folder.path(), {FixtureKey(100), "00000000", "Empty", "", "01/01/2020 10:00:00", ""}, {});
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    const UrlToolButtons& b = PaneOf<UrlPane>(*window).urlToolButtons();
    EXPECT_TRUE(b.NewUrl->isEnabled());
    EXPECT_TRUE(b.CheckUrl->isVisible()) << "the whole toolbar fits in its strip";
    for (QToolButton* button : {b.Cut, b.Copy, b.Paste, b.DeleteSelected, b.DeleteFailed, b.SelectAll,
                                b.DeselectAll, b.Invert, b.CheckUrl})
        EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
    EXPECT_FALSE(PaneOf<MainMenus>(*window).toolButtons().Search->isEnabled());

    // Paste depends on what was clipped into this folder, not on the rows. UpdateToolButtons is
    // called so that the new file is taken into account.
    folder.write(QStringLiteral("TMP/Clip/clip.dat"), "clipped");
    PaneOf<MainMenus>(*window).UpdateToolButtons();
    EXPECT_TRUE(b.Paste->isEnabled());
    // Emitting the signal brings the actions up to date without opening the menu, which would need
    // a user to close it.
    Q_EMIT PaneOf<UrlPane>(*window).popupMenu()->aboutToShow();
    EXPECT_TRUE(PaneOf<UrlPane>(*window).popupActions().NewUrl->isEnabled());
    EXPECT_TRUE(PaneOf<UrlPane>(*window).popupActions().PasteUrl->isEnabled());
    // Editing needs a selected URL, and this project still has none.
    EXPECT_FALSE(PaneOf<UrlPane>(*window).popupActions().EditUrl->isEnabled());
}

TEST_F(UrlListTest, ASelectedUrlEnablesItsCommands) {
    auto window = OpenStatesProject();
    PaneOf<MainMenus>(*window).UpdateToolButtons();
    const UrlToolButtons& b = PaneOf<UrlPane>(*window).urlToolButtons();
    for (QToolButton* button :
         {b.NewUrl, b.Cut, b.Copy, b.DeleteSelected, b.DeleteFailed, b.SelectAll, b.CheckUrl})
        EXPECT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    // Selecting a URL does not enable Paste, since nothing has been cut or copied in this test.
    EXPECT_FALSE(b.Paste->isEnabled());
    EXPECT_TRUE(PaneOf<MainMenus>(*window).toolButtons().UpdateProject->isEnabled());
    // As with the popup menu, the signal alone refreshes the menu's actions.
    Q_EMIT PaneOf<MainMenus>(*window).menuActions().Url->aboutToShow();
    EXPECT_TRUE(PaneOf<MainMenus>(*window).menuActions().EditURL1->isEnabled());
    EXPECT_TRUE(PaneOf<MainMenus>(*window).menuActions().Update1->isEnabled());
}

TEST_F(UrlListTest, TwentyUrlsInEveryStateWithTheirIcons) {
    // Taken by i % 10, so each entry serves two URLs: "302" goes to i = 3 and i = 13.
    const char* statuses[] = {"200", "404", "", "302", "500", "200", "0", "200", "403", ""};
    RecordList urls;
    for (int i = 0; i < 20; ++i) {
        const QByteArray status = statuses[i % 10];
        // The outcome has to fit the status: a blank for a URL without one, '7' for 200 and 302,
        // and '0' for the rest, so i = 1 with its 404 gets '0'.
        const char outcome = status.isEmpty() ? ' ' : (status == "200" || status == "302" ? '7' : '0');
        const QByteArray n = QByteArray::number(i);
        // Every third title, from i = 0 on, mixes Cyrillic and Japanese, so UTF-8 text from the
        // records appears in the picture too.
        const QByteArray title = QByteArray(i % 3 ? "Title of page " : "Заголовок 日本語 ") + n;
        // 1 + i % 9 stays between 1 and 9, so the fixed 0 before it always gives two digits: i = 8
        // gives 09 and i = 9 starts again at 01.
        const QByteArray created = QByteArray("01/0") + QByteArray::number(1 + i % 9) + "/2020 10:00:00";
        // A URL without a status gets no update date either, as one that was never probed.
        urls.append(MakeUrlRecord(
            {FixtureKey(i), QByteArray("https://site") + n + ".test/page", title, status, created,
             status.isEmpty() ? QByteArray() : QByteArray("02/01/2020 11:00:00"), outcome}));
    }
    WriteProject(folder.path(), {FixtureKey(100), "00000000", "Twenty", "", "01/01/2020 10:00:00", ""}, urls);
    // Only even numbers get an icon, so rows with and without one stand side by side.
    for (int i = 0; i < 20; i += 2) {
        QImage icon(16, 16, QImage::Format_ARGB32);
        // Steps of 37 degrees per number keep the colours apart, and the remainder keeps the hue
        // in range: i = 10 gives 370 % 360 = 10.
        icon.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
        ASSERT_TRUE(icon.save(iconPath(i), "ICO"));
    }
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    window->resize(1000, 700);
    auto& rows = const_cast<UrlRows&>(PaneOf<UrlPane>(*window).urlRows());
    // Adds one updating and one probing row, states that no stored record can give.
    rows.setActivityMark(4, '1');
    rows.setActivityMark(7, '2');
    // Only the counts are checked here. Colours and icons are left to the saved picture.
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).urlCountText(), QStringLiteral("URLs: 20"));
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 20);
    SaveScreenshot(*window, QStringLiteral("twenty-urls.png"));
}

} // namespace
} // namespace lumora::test
