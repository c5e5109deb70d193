/*
 * Tests the panels that follow the selected URL: its properties, its saved page and text, its
 * thumbnail and the review page. The project has one URL with everything an update stores and a
 * second with just a saved text, so moving from the first to the second shows whether old contents
 * are cleared. The first test checks the size text on its own, in two languages. The others open
 * the window, where selecting the project also selects its first URL and fills the panels.
 */
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/propertiespane.h"
#include "workbench/window/selecteddetails.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

// The length is divided by 1024 and rounded to three decimals, with zeros at the end left off:
// 1000 / 1024 = 0.9765625 gives 0.977, and 1 / 1024 gives 0.001.
TEST(ContentLengthText, kilobytesToThreeDecimalsInTheShortestForm) {
    const QLocale c(QLocale::C);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Blanks around the number do not matter. An empty or unreadable length counts as 0 KB, but a
    // plain "0" gives no text at all. Large sizes stay in KB without a grouping sign, as 1048576 /
    // 1024 = 1024 shows.
    const struct {
        const char* length;
        const char* c;
        const char* german;
    } cases[] = {
        {"1536", "1.5 KB", "1,5 KB"},
        {"1000", "0.977 KB", "0,977 KB"},
        {"", "0 KB", "0 KB"},
        {"0", "", ""},
        {"  2048 ", "2 KB", "2 KB"},
        {"abc", "0 KB", "0 KB"},
        {"1048576", "1024 KB", "1024 KB"},
        {"1", "0.001 KB", "0,001 KB"},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(ContentLengthText(t.length, c), QString::fromUtf8(t.c)) << t.length;
        EXPECT_EQ(ContentLengthText(t.length, german), QString::fromUtf8(t.german)) << t.length;
    }
}

class SelectionPanelsTest : public MainWindowTest {
protected:
    void SetUp() override {
        QByteArray updated = MakeUrlRecord({FixtureKey(1), "http://one.test/", "One", "200"});
        UrlList list{updated, MakeUrlRecord({FixtureKey(2), "http://two.test/", "", ""})};
        // These four values are what the edit fields PropEdit3 to PropEdit6 are expected to show,
        // the first of them as 1536 / 1024 = 1.5 KB.
        WriteUrlField(list, 0,
                      BuildHeaderInfo("1536", "HyperText Transfer Protocol", "UTF-8", "03/01/2025 08:00:00"),
                      UrlField::HeaderInfo);
        WriteUrlField(list, 0, "alpha, beta", UrlField::Keywords);
        WriteUrlField(list, 0, "About one", UrlField::PageDescription);
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, list);
        const QString project = QStringLiteral("Projects/00000000/");
        const QString key = QString::fromLatin1(FixtureKey(1));
        folder.write(project + u"Data/" + key + u".htm", "<html>one</html>");
        folder.write(project + u"Data/" + key + u".txt", "Text of one\r\n");
        // The second URL gets a text but no page source and no thumbnail.
        folder.write(project + u"Data/" + QString::fromLatin1(FixtureKey(2)) + u".txt", "Text of two\r\n");
        QImage thumbnail(250, 187, QImage::Format_RGB888);
        thumbnail.fill(Qt::darkCyan);
        QDir().mkpath(dataFile(project + u"Screenshot"));
        ASSERT_TRUE(thumbnail.save(dataFile(project + u"Screenshot/" + key + u".jpg")));
        // Just the page of style 1 exists; the test of the style switch depends on the other two
        // being absent.
        folder.write(project + u"preview1.html", "review");
    }

    std::unique_ptr<TLumora> OpenProject() {
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        return window;
    }
    // The address the review view is expected to be given for a style, 1 to 3.
    QUrl review(int style) const {
        return QUrl::fromLocalFile(
            dataFile(u"Projects/00000000/preview" + QString::number(style) + u".html"));
    }
};

TEST_F(SelectionPanelsTest, theSelectedUrlShowsWhatItsLastUpdateCaptured) {
    auto window = OpenProject();
    TPropertiesPane* pane = PaneOf<SelectionPanels>(*window).propertiesPane();
    ASSERT_EQ(SelectedRow(PaneOf<UrlPane>(*window).view()), 0);
    // Uses the default locale, so the check holds with a decimal comma as well as a point.
    EXPECT_EQ(pane->PropEdit3->text(), QLocale().toString(1.5) + u" KB");
    EXPECT_EQ(pane->PropEdit4->text(), u"HyperText Transfer Protocol"_qs);
    EXPECT_EQ(pane->PropEdit5->text(), u"UTF-8"_qs);
    EXPECT_EQ(pane->PropEdit6->text(), u"03/01/2025 08:00:00"_qs);
    EXPECT_EQ(pane->PropMemo1->toPlainText(), u"alpha, beta"_qs);
    EXPECT_EQ(pane->PropMemo2->toPlainText(), u"About one"_qs);
    EXPECT_EQ(pane->Memo1->toPlainText(), u"<html>one</html>"_qs);
    EXPECT_TRUE(pane->hasThumbnail());
    // The review view holds the review page of the current style.
    ASSERT_FALSE(reviewShown.isEmpty());
    EXPECT_EQ(reviewShown.last(), review(1));
    SaveScreenshot(*window, u"selection-panels.png"_qs);

    // Text view, then another URL: its text shows at once; a URL never updated shows no image.
    pane->setPage(TPropertiesPane::Page::Text);
    SelectRow(PaneOf<UrlPane>(*window).view(), 1);
    // The file ends its line with CR LF; the text field gives back a single LF.
    EXPECT_EQ(pane->Memo2->toPlainText(), u"Text of two\n"_qs);
    EXPECT_FALSE(pane->hasThumbnail());
    // No page source is stored for this URL, so the first one's must be gone and not left
    // standing.
    EXPECT_TRUE(pane->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(pane->PropMemo1->toPlainText().isEmpty());

    // The same URL again loads nothing; a style without its page keeps what the view shows.
    const qsizetype shown = reviewShown.size();
    // Repeats the selection handler with the same row, which must not load the review page a
    // second time.
    PaneOf<UrlPane>(*window).ListViewURLsSelectItem();
    EXPECT_EQ(reviewShown.size(), shown);
    // There is no preview2.html, so the view is sent nowhere and keeps its page.
    PaneOf<MainMenus>(*window).StyleClick(2);
    EXPECT_EQ(reviewShown.size(), shown);
    // Style 1 has its page, so this does load, even though the view already shows the same
    // address.
    PaneOf<MainMenus>(*window).StyleClick(1);
    EXPECT_EQ(reviewShown.size(), shown + 1);
    EXPECT_EQ(reviewShown.last(), review(1));
}

// The switch over the properties pane shows its three buttons once the window shows, each wide
// enough for its caption, and each turns the pane to its page.
TEST_F(SelectionPanelsTest, theSwitchShowsItsThreeButtonsAndEachTurnsThePane) {
    auto window = OpenProject();
    // Widths and visibility of the buttons mean something once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QToolBar* bar = PaneOf<SelectionPanels>(*window).switchBar();
    TPropertiesPane* pane = PaneOf<SelectionPanels>(*window).propertiesPane();
    const QList<QAction*> entries = bar->actions();
    ASSERT_EQ(entries.size(), 3);
    // In the order of the bar's entries, since the loop pairs the two by index.
    const TPropertiesPane::Page pages[] = {TPropertiesPane::Page::Properties, TPropertiesPane::Page::Html,
                                           TPropertiesPane::Page::Text};
    // Goes backwards, so that the Properties button is pressed while another page is showing and
    // its click has an effect to check.
    for (int i = 2; i >= 0; --i) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(entries[i]));
        ASSERT_NE(button, nullptr) << i;
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
        // The caption's drawn width is the least a button needs to show it uncut.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->text().toStdString();
        button->click();
        EXPECT_EQ(pane->page(), pages[i]) << button->text().toStdString();
    }
}

} // namespace
} // namespace lumora::test
