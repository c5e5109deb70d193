// What a user notices in the main window: texts from pages shown as they are, shortcuts that
// follow the rules of the moment, the first selected row, panes that follow the commands, colours.
#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/urldialog.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/propertiespane.h"

#include <QAction>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

// Holds the test records and the two helpers the tests share. SetUp only writes files and starts
// no window, so a test can add a project of its own before it opens one.
class WindowDetailsTest : public MainWindowTest {
protected:
    // One project with a marked-up title, a failed and a good URL.
    void SetUp() override {
        // The title holds tags and an entity, so showing it as rich text would change what the
        // user reads. The order counts too: tests take row 0 for the first record and row 1 for
        // the second.
        const RecordList urls{
            MakeUrlRecord({FixtureKey(1), "http://one.test/", "<b>Bold</b> &amp; <i>one</i>", "200",
                           "01/02/2020 10:00:00", "02/02/2020 10:00:00", '7'}),
            MakeUrlRecord({FixtureKey(2), "http://two.test/", "Two", "404", "01/02/2020 10:00:00",
                           "02/02/2020 10:00:00", '0'})};
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, urls);
    }

    // Calls the start-up timer's handler directly instead of waiting for the timer, then selects
    // the first project, so that the URL pane has rows for the tests to select.
    std::unique_ptr<TLumora> StartOnProject() {
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        return window;
    }

    // Finds the title by how it looks: a bold label, at any depth in the window, whose text
    // contains "Bold". Null means that no label shows the fixture's first title, which a test
    // below uses as its proof that the title went away.
    static QLabel* TitleLabel(const TLumora& window) {
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->font().bold() && label->text().contains(QStringLiteral("Bold")))
                return label;
        }
        return nullptr;
    }
};

TEST_F(WindowDetailsTest, APageTitleShowsAsTextNotAsMarkup) {
    auto window = StartOnProject();
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    QLabel* title = TitleLabel(*window);
    ASSERT_NE(title, nullptr);
    // text() returns the same raw string whether the label draws it as markup or not, so the
    // format has to be checked as well.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<b>Bold</b> &amp; <i>one</i>"));
}

// Del and Insert act on what holds when the key is pressed, however the menu looked when it was
// last opened.
TEST_F(WindowDetailsTest, ShortcutsFollowTheRulesOfTheMomentTheKeyIsPressed) {
    auto window = StartOnProject();
    // Shortcuts fire only in the active window, so the key presses below would do nothing without
    // this wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    PaneOf<UrlPane>(*window).view()->clearSelection();
    // Opening the menu with nothing selected leaves the delete action disabled. That outdated
    // state is what the key press below has to get past, so the menu is not opened again before
    // it.
    PaneOf<MainMenus>(*window).MainMenuPopup();
    EXPECT_FALSE(PaneOf<MainMenus>(*window).menuActions().DeleteURL1->isEnabled());

    SelectRow(PaneOf<UrlPane>(*window).view(), 1);
    PaneOf<UrlPane>(*window).view()->setFocus();
    // Answering No keeps the URL, so its row is still selected when the menu opens the second
    // time.
    messages.answers = {MessageAnswer::No};
    QTest::keyClick(PaneOf<UrlPane>(*window).view(), Qt::Key_Delete);
    ASSERT_EQ(messages.shown.size(), 1) << "Del asked to delete the selected URL";
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Do you want to delete selected items (1)?     "));

    // The other way round: a URL was selected when the menu opened, none is now.
    PaneOf<MainMenus>(*window).MainMenuPopup();
    EXPECT_TRUE(PaneOf<MainMenus>(*window).menuActions().DeleteURL1->isEnabled());
    PaneOf<UrlPane>(*window).view()->clearSelection();
    // The key press itself must bring the action up to date: it ends disabled, and the count of
    // messages stays at one because nothing was asked.
    QTest::keyClick(PaneOf<UrlPane>(*window).view(), Qt::Key_Delete);
    EXPECT_FALSE(PaneOf<MainMenus>(*window).menuActions().DeleteURL1->isEnabled());
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(WindowDetailsTest, EditAndBrowseTakeTheFirstSelectedRowNotTheFocusedOne) {
    auto window = StartOnProject();
    QItemSelectionModel* selection = PaneOf<UrlPane>(*window).view()->selectionModel();
    const QAbstractItemModel* model = PaneOf<UrlPane>(*window).view()->model();
    // Row 0 is selected alone, then row 1 becomes the current row and joins the selection, since
    // Select without Clear keeps what was there. The focused row and the first selected row now
    // differ.
    selection->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->setCurrentIndex(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(SelectedRowCount(PaneOf<UrlPane>(*window).view()), 2);

    PaneOf<MainMenus>(*window).menuActions().OpenURL1->trigger();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].second, QStringLiteral("http://one.test/"));

    QString shown;
    // A failed assertion in here leaves only the lambda. The text then stays empty and the
    // comparison after the trigger fails as well.
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TForm3*>(&dialog);
        ASSERT_NE(form, nullptr);
        shown = form->Edit1->text();
    };
    PaneOf<MainMenus>(*window).menuActions().EditURL1->trigger();
    EXPECT_EQ(shown, QStringLiteral("http://one.test/"));
}

TEST_F(WindowDetailsTest, AnEditedUrlShowsItsNewRecordInThePanes) {
    auto window = StartOnProject();
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    // Shows that the title was there before the edit; otherwise its absence at the end would prove
    // nothing.
    ASSERT_NE(TitleLabel(*window), nullptr);
    answerDialog = [](QDialog& dialog) {
        auto* form = qobject_cast<TForm3*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->Edit1->setText(QStringLiteral("http://three.test/"));
        form->Button1Click();
    };
    PaneOf<MainMenus>(*window).menuActions().EditURL1->trigger();
    // The edited record has no capture yet: no title.
    EXPECT_EQ(TitleLabel(*window), nullptr);
}

TEST_F(WindowDetailsTest, DeletingTheLastFailedUrlsBlanksTheReview) {
    const RecordList urls{MakeUrlRecord({FixtureKey(3), "http://gone.test/", "Gone", "404",
                                         "01/02/2020 10:00:00", "02/02/2020 10:00:00", '0'})};
    // This second project lands in row 1, after the one from SetUp. Its only URL has failed, so
    // deleting the failed ones empties the list.
    WriteProject(folder.path(), {FixtureKey(101), "00000001", "B", "", "01/01/2020 10:00:00", ""}, urls);
    folder.write(QStringLiteral("Projects/00000001/preview1.html"), "<html>review</html>");
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    SelectRow(PaneOf<ProjectPane>(*window).view(), 1);
    ASSERT_TRUE(PaneOf<UrlPane>(*window).urlRows().size() == 1);
    messages.answers = {MessageAnswer::Yes};
    PaneOf<UrlPane>(*window).urlToolButtons().DeleteFailed->click();
    EXPECT_TRUE(PaneOf<UrlPane>(*window).urlRows().isEmpty());
    // last() must not be called on an empty list, so this check has to stop the test. Only the
    // final address counts, since the review may have been shown before.
    ASSERT_FALSE(reviewShown.isEmpty());
    EXPECT_EQ(reviewShown.last(), QUrl(QStringLiteral("about:blank")));
}

TEST_F(WindowDetailsTest, ThePropertiesPaneHasItsColours) {
    auto window = StartOnProject();
    const TPropertiesPane* pane = PaneOf<SelectionPanels>(*window).propertiesPane();
    EXPECT_EQ(pane->palette().color(QPalette::Window), QColor(0xC8, 0xC8, 0xC8));
    ASSERT_EQ(pane->propertyFrames().size(), 4);
    for (const QFrame* frame : pane->propertyFrames()) {
        // A child widget paints its palette's Window colour only with this flag on, so the right
        // colour alone would not show. The edit field below is checked by Base, the role that text
        // fields fill their background with.
        EXPECT_TRUE(frame->autoFillBackground());
        EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(0xF5, 0xF5, 0xEB));
    }
    EXPECT_EQ(pane->PropEdit4->palette().color(QPalette::Base), QColor(0xE6, 0xEB, 0xEB));
}

} // namespace
} // namespace lumora::test
