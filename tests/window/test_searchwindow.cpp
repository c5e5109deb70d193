/*
 * Tests the search dialog, which looks for a phrase in the URL records and in their saved texts
 * and selects the rows that match. Most tests drive it through the main window: a command opens
 * the dialog, the fixture's callback works it while it is open, and the command returns once it
 * has closed. The search itself runs on another thread, so each check waits until the dialog
 * reports that it is done. The last test uses the dialog alone with a host of its own, whose
 * finder is held back by a semaphore, to prove that closing does not wait for the thread.
 */
#include "common/detachedthreads.h"
#include "common/usermessages.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/search/tform5.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

class SearchWindowTest : public MainWindowTest {
protected:
    // Five URLs with fields and saved texts to search; URL 2's text is empty.
    std::unique_ptr<TLumora> StartOnProject() {
        RecordList urls{
            MakeUrlRecord({FixtureKey(0), "http://alpha.test/", "My Page", ""}),
            MakeUrlRecord({FixtureKey(1), "http://beta.test/", "Другая страница", ""}),
            MakeUrlRecord({FixtureKey(2), "http://gamma.test/", "Äpfel und Birnen", ""}),
            MakeUrlRecord({FixtureKey(3), "http://delta.test/", "Delta", ""}),
            MakeUrlRecord({FixtureKey(4), "http://page.test/", "Page", ""}),
        };
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "P", "", "01/01/2020 10:00:00", ""}, urls);
        // Saves a text under the key of URL n, the name by which the search finds it.
        const auto textOf = [&](int n, const QByteArray& bytes) {
            folder.write(QStringLiteral("Projects/00000000/Data/") + QString::fromLatin1(FixtureKey(n)) +
                             QStringLiteral(".txt"),
                         bytes);
        };
        textOf(0, "Welcome");
        textOf(1, "строка один\r\nстрока два");
        textOf(2, "");
        textOf(3, "All about My PAGE");
        // The length is given because the bytes hold a zero, where a conversion from a C string
        // would stop. 28 covers the 27 bytes written here and the literal's closing zero.
        textOf(4, QByteArray("\xff\xfe binary \0 with a NeEdLe \x80", 28));
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        return window;
    }
    // Turns the selected rows into fixture numbers by comparing keys, so the expected sets hold
    // whatever order the list is shown in. The limit of 5 has to match the number of records
    // written above.
    static QSet<int> SelectedUrls(const TLumora& window) {
        QSet<int> numbers;
        for (const QModelIndex& index : PaneOf<UrlPane>(window).view()->selectionModel()->selectedRows()) {
            for (int n = 0; n < 5; ++n) {
                if (PaneOf<UrlPane>(window).urlRows().key(index.row(), PaneOf<UrlPane>(window).urlList()) ==
                    FixtureKey(n))
                    numbers.insert(n);
            }
        }
        return numbers;
    }
    // Runs one search to its end. A failed wait leaves only this helper, and the caller goes on.
    static void Find(TForm5& form, const QString& phrase, bool caseSensitive) {
        form.Edit1->setText(phrase);
        form.CheckBox1->setChecked(caseSensitive);
        form.Button1->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isSearching(); }, 10000));
    }
};

TEST_F(SearchWindowTest, phrasesSelectTheUrlsWhoseRecordsOrTextsHoldThem) {
    // Without case sensitivity a record field matches if it holds the phrase in all small or all
    // capital letters, while a saved text matches in any mix. So "page" misses the title "My
    // Page", but "needle" finds "NeEdLe". Blanks around the phrase are dropped, and an empty
    // phrase finds nothing.
    const struct {
        const char* phrase;
        bool caseSensitive;
        QSet<int> found;
    } cases[] = {
        {"page", false, {3, 4}}, // 3 by its text (My PAGE), 4 by its address
        {"Page", true, {0, 4}},  // the titles
        {"Page", false, {3, 4}}, // the title "My Page" holds neither PAGE nor page
        {"PAGE", true, {3}},     // the text only
        {"СТРАНИЦА", false, {1}},  {"один строка", false, {}}, // across a line break of the text
        {"один", false, {1}},      {"Äpfel", true, {2}},       {"äpfel", false, {}},
        {"needle", false, {4}}, // in a binary text
        {"  alpha  ", false, {0}}, {"nowhere", false, {}},     {"", false, {}},
    };
    auto window = StartOnProject();
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TForm5*>(&dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Search:"));
        EXPECT_FALSE(form->CheckBox1->isChecked());
        EXPECT_EQ(form->Edit1->maxLength(), 256);
        form->show();
        for (const auto& c : cases) {
            // Finds add to the selection, so it is cleared to see the rows of this phrase alone.
            PaneOf<UrlPane>(*window).view()->clearSelection();
            messages.shown.clear();
            Find(*form, QString::fromUtf8(c.phrase), c.caseSensitive);
            EXPECT_EQ(SelectedUrls(*window), c.found) << c.phrase;
            // One message comes for every search, also with nothing found or an empty phrase,
            // which both say "Found - 0."
            ASSERT_EQ(messages.shown.size(), 1) << c.phrase;
            EXPECT_EQ(messages.shown[0].text,
                      QStringLiteral("Search completed!\nFound - %1.     ").arg(c.found.size()));
            EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Search Result:"));
        }
        SaveScreenshot(*form, QStringLiteral("search-dialog.png"));
    };
    PaneOf<MainMenus>(*window).toolButtons().Search->click();
}

TEST_F(SearchWindowTest, findsAddUpAndClosingRestoresTheSelectionOnlyWhenNoneIsLeft) {
    auto window = StartOnProject();
    // Selects a row before the dialog opens, to show that it is cleared at opening and not brought
    // back once there are hits.
    SelectRow(PaneOf<UrlPane>(*window).view(), 3);
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TForm5*>(&dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(SelectedUrls(*window).isEmpty()) << "the dialog opens on an empty selection";
        Find(*form, QStringLiteral("alpha"), false);
        form->Edit1->setText(QStringLiteral("beta"));
        // Return in the edit field starts the search just as the button does.
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        // Waits for the second result message, which comes with the end of the second search.
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 2; }, 10000));
    };
    PaneOf<MainMenus>(*window).menuActions().Search1->trigger();
    // Both hits remain selected after closing, and row 3 does not come back.
    EXPECT_EQ(SelectedUrls(*window), (QSet<int>{0, 1}));

    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TForm5*>(&dialog);
        ASSERT_NE(form, nullptr);
        Find(*form, QStringLiteral("nowhere"), false);
    };
    PaneOf<MainMenus>(*window).menuActions().Search1->trigger();
    // Two rows were selected when the dialog opened this time, yet just one of them is restored.
    EXPECT_EQ(SelectedUrls(*window), QSet<int>{0}) << "the row selected when the dialog opened";
    // The guard has to be released on closing.
    EXPECT_FALSE(PaneOf<WindowShared>(*window).guards().search);
}

TEST_F(SearchWindowTest, theProgramEndingDuringASearchDropsIt) {
    auto window = StartOnProject();
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TForm5*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->Edit1->setText(QStringLiteral("page"));
        form->Button1->click();
        // Ends the session with the search just begun; the dialog must have dropped it by the time
        // this call returns.
        window->EndSession();
        EXPECT_FALSE(form->isSearching());
        // Lets the event loop run on, so a result that was still under way would have its chance
        // to show a message.
        QTest::qWait(200);
    };
    PaneOf<MainMenus>(*window).menuActions().Search1->trigger();
    // The shutdown follows once the command has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isClosing(); }, 5000));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST(SearchDialogTest, closingDuringASearchStopsItAndWaitsForNothing) {
    // The search thread runs on until the test lets it go, after the dialog has gone: had the
    // dialog waited for it, the thread would have found the gate still shut.
    const std::function<void(TForm5&)> closings[] = {
        [](TForm5& form) { form.close(); },
        [](TForm5& form) { QTest::keyClick(form.Edit1, Qt::Key_Escape); },
        [](TForm5& form) { form.reject(); },
    };
    for (const auto& closeIt : closings) {
        // The gate holds the search thread back; the second semaphore tells the test that the
        // finder is done.
        QSemaphore gate;
        QSemaphore ended;
        std::atomic<bool> gatePassed{false};
        std::atomic<bool> toldToStop{false};
        int selections = 0;
        SearchHost host;
        host.rows = [] {
            SearchRow row;
            row.url = "http://a.test/";
            return QList<SearchRow>{row};
        };
        // Counts selections instead of making any; a dropped search must leave the count at 0.
        host.selectRows = [&](const QList<qsizetype>&) {
            ++selections;
        };
        // Called on the search thread. It stops at the gate, which the test opens after the dialog
        // is destroyed.
        host.finder = [&](const QList<SearchRow>&, const PhraseMatcher&, const std::atomic<bool>* abort) {
            gatePassed = gate.tryAcquire(1, 20'000);
            // The dialog is gone by now, so the flag behind this pointer must outlive it.
            toldToStop = abort->load();
            // Released last, because the test reads both flags as soon as it has this.
            ended.release();
            // Reports a hit on purpose: if the result were not dropped, a row would be selected.
            return QList<qsizetype>{0};
        };
        RecordedMessages messages;
        {
            TForm5 form(host, messages);
            form.show();
            form.Edit1->setText(QStringLiteral("a"));
            form.Button1->click();
            ASSERT_TRUE(form.isSearching());
            closeIt(form);
            EXPECT_FALSE(form.isVisible());
            EXPECT_FALSE(form.isSearching());
            EXPECT_TRUE(form.Button1->isEnabled());
        }
        // The block above has destroyed the dialog, and the thread may go on from here.
        gate.release();
        ASSERT_TRUE(ended.tryAcquire(1, 20'000));
        EXPECT_TRUE(gatePassed) << "the closing waited for the search thread";
        EXPECT_TRUE(toldToStop);
        // The finder refers to locals of this round, so the thread has to be over before they go
        // out of scope.
        EXPECT_TRUE(DetachedThreads::AwaitAll(20'000));
        // Delivers what the thread may have queued, before the check that nothing came of it.
        QCoreApplication::processEvents();
        EXPECT_EQ(selections, 0);
        EXPECT_TRUE(messages.shown.isEmpty());
    }
}

} // namespace
} // namespace lumora::test
