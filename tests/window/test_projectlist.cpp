/*
 * Tests the project list of the main window: creating, renaming, sorting, deleting and selecting
 * projects, and opening the remembered one at start. Most tests write projects to the folder
 * first, start the window and call AppLoadedTimerTimer by hand before they touch the list. A
 * project then appears in three places that must agree: the catalogue in memory, the saved
 * projects.dat and the rows of the view. Rows move when the list is sorted, so projects are
 * followed by their key, while project().row must keep naming the row of the open project.
 */
#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/projectdialog.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

// Adds project fixtures and list helpers to the window fixture. The projects have to be written
// before StartWindow; the dialog answer has to be set before the command that opens the dialog.
class ProjectListTest : public MainWindowTest {
protected:
    // Four projects: two with the same title, one never updated.
    void WriteFourProjects() {
        // The fields are key, folder, title, description, created and updated. The values are
        // chosen so that every column sorts differently: titles give 2, 1, 3, 4 and descriptions
        // 4, 3, 2, 1. Projects 3 and 4 share title and creation time, which provides the ties.
        WriteProject(
            folder.path(),
            {FixtureKey(1), "00000000", "Beta", "second", "03/01/2020 10:00:00", "05/01/2020 10:00:00"}, {});
        WriteProject(folder.path(), {FixtureKey(2), "00000001", "alpha", "first", "01/01/2020 10:00:00", ""},
                     {});
        WriteProject(folder.path(),
                     {FixtureKey(3), "00000002", "same", "b", "02/01/2020 10:00:00", "04/01/2020 10:00:00"},
                     {});
        WriteProject(folder.path(),
                     {FixtureKey(4), "00000003", "same", "a", "02/01/2020 10:00:00", "06/01/2020 10:00:00"},
                     {});
    }

    // Reads the rows in the order shown, which need not be the order of the catalogue. Keys are
    // compared because the title "same" fits two projects.
    QList<QByteArray> keysInView(const TLumora& window) const {
        QList<QByteArray> keys;
        for (const QByteArray& row : PaneOf<ProjectPane>(window).projectRows())
            keys.append(ReadProjectField(row, ProjectField::Key));
        return keys;
    }

    // Clicks the header as a user would, so the change of the sort direction is tested along with
    // the sorting. The point lies five pixels inside the section's left edge and at half the
    // header's height.
    static void ClickHeader(QTreeView* view, int section) {
        QHeaderView* header = view->header();
        const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Answers the project dialog with a title and description and Save.
    void AnswerProjectDialog(const QString& title, const QString& description, QString* caption = nullptr,
                             QString* shownTitle = nullptr) {
        // Captures by copy, because the handler runs after this method has returned and references
        // to its parameters would be dead by then. The two pointers are copied as well, so the
        // strings they point to must live until the dialog has been answered.
        answerDialog = [=](QDialog& dialog) {
            auto* form = qobject_cast<TForm4*>(&dialog);
            ASSERT_NE(form, nullptr);
            if (caption)
                *caption = form->windowTitle();
            // Read before the next lines overwrite the field; this is the title the dialog
            // offered.
            if (shownTitle)
                *shownTitle = form->Edit1->text();
            form->Edit1->setText(title);
            form->Memo1->setPlainText(description);
            form->Button1Click();
        };
    }
};

TEST_F(ProjectListTest, NewProjectIsCreatedSavedAndOpened) {
    auto window = StartWindow();
    QString caption;
    // The outer spaces must be gone from the stored title, and the letters outside Latin must
    // survive as UTF-8 in the record and as text in the window title.
    AnswerProjectDialog(QStringLiteral("  Проект 日本  "), QStringLiteral("<b>markup</b>"), &caption);
    PaneOf<MainMenus>(*window).toolButtons().NewProject->click();

    EXPECT_EQ(caption, QStringLiteral("New Project:"));
    ASSERT_EQ(PaneOf<ProjectPane>(*window).catalogue().size(), 1);
    EXPECT_EQ(TrimValue(ReadProjectField(PaneOf<ProjectPane>(*window).catalogue()[0], ProjectField::Title)),
              QStringLiteral("Проект 日本").toUtf8());
    ProjectCatalogue saved;
    // Loaded from disk while the window is still open: the new project must be saved at once and
    // not first when the window closes.
    ASSERT_TRUE(LoadList(dataFile(QStringLiteral("Projects/projects.dat")), saved));
    EXPECT_EQ(saved, PaneOf<ProjectPane>(*window).catalogue());
    for (const char* sub : {"Icon", "Screenshot", "Data"})
        EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("Projects/00000000/") + QLatin1String(sub))).isDir());

    // Selecting the new row opened it.
    EXPECT_EQ(PaneOf<WindowShared>(*window).project().row, 0);
    EXPECT_EQ(SelectedRow(PaneOf<ProjectPane>(*window).view()), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varnel Lumora 1.3 - Проект 日本"));
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).projectCountText(), QStringLiteral("Projects: 1"));
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).urlCountText(), QStringLiteral("URLs: 0"));
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).projectFolderText(),
              dataFile(QStringLiteral("Projects/00000000")));
    // Expected although the project has no URL yet.
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("Projects/00000000/urls.dat"))));
    EXPECT_EQ(PaneOf<ProjectPane>(*window).view()->model()->index(0, 0).data().toString(),
              QStringLiteral("Проект 日本"));
    SaveScreenshot(*window, QStringLiteral("new-project.png"));
}

TEST_F(ProjectListTest, RenameCutsTheTitleTo128AndShowsItAtOnce) {
    WriteFourProjects();
    auto window = StartWindow();
    // Runs the timer's handler directly, so the test does not depend on when the timer would fire.
    window->AppLoadedTimerTimer();
    // Row 1 is "alpha" with key 2, the second project written; the list has not been sorted by a
    // click.
    SelectRow(PaneOf<ProjectPane>(*window).view(), 1);
    ASSERT_EQ(PaneOf<WindowShared>(*window).project().row, 1);

    QString caption;
    QString shown;
    // 200 characters, of which the first 150 are x. A cut to 128 leaves nothing but x, so a single
    // y in the record would mean that the wrong part was kept.
    const QString longTitle = QString(150, QLatin1Char('x')) + QString(50, QLatin1Char('y'));
    AnswerProjectDialog(longTitle, QStringLiteral("new description"), &caption, &shown);
    PaneOf<MainMenus>(*window).menuActions().EditProject1->trigger();

    EXPECT_EQ(caption, QStringLiteral("Rename Project:"));
    EXPECT_EQ(shown, QStringLiteral("alpha"));
    const QByteArray record = PaneOf<ProjectPane>(*window).catalogue()[1];
    // Compared without TrimValue, as the cut title fills its 128 bytes completely.
    EXPECT_EQ(ReadProjectField(record, ProjectField::Title), QByteArray(128, 'x'));
    EXPECT_EQ(TrimValue(ReadProjectField(record, ProjectField::Description)), QByteArray("new description"));
    // The length of a record does not depend on the text typed: a title that is too long must not
    // push the fields behind it out of place.
    EXPECT_EQ(record.size(), 657);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varnel Lumora 1.3 - ") + QString(128, QLatin1Char('x')));
    ProjectCatalogue saved;
    ASSERT_TRUE(LoadList(dataFile(QStringLiteral("Projects/projects.dat")), saved));
    EXPECT_EQ(saved[1], record);
    // Not re-sorted: the row stays where it was.
    EXPECT_EQ(ReadProjectField(PaneOf<ProjectPane>(*window).projectRows()[1], ProjectField::Key),
              FixtureKey(2));
}

TEST_F(ProjectListTest, HeaderClicksSortEveryColumnBothWaysWithTies) {
    WriteFourProjects();
    // Shows the four columns in their own order, so sections 0 to 3 are title, created, updated
    // and description.
    folder.write(QStringLiteral("kvt.ini"),
                 "[Window]\nColumn1Preview=1\nColumn2Preview=2\nColumn3Preview=3\nColumn4Preview=4\n");
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    SelectRow(PaneOf<ProjectPane>(*window).view(), 2);
    // The key is noted before the first sort, because row 2 holds another project afterwards.
    const QByteArray open =
        ReadProjectField(PaneOf<ProjectPane>(*window).projectRows()[2], ProjectField::Key);

    struct Case {
        int section;
        QList<QByteArray> ascending;
    };
    const Case cases[] = {
        {0, {FixtureKey(2), FixtureKey(1), FixtureKey(3), FixtureKey(4)}}, // alpha, Beta, same, same
        {1, {FixtureKey(2), FixtureKey(3), FixtureKey(4), FixtureKey(1)}}, // created; equal stamps keep order
        {2, {FixtureKey(2), FixtureKey(3), FixtureKey(1), FixtureKey(4)}}, // never updated first
        {3, {FixtureKey(4), FixtureKey(3), FixtureKey(2), FixtureKey(1)}}, // a, b, first, second
    };
    for (const Case& c : cases) {
        ClickHeader(PaneOf<ProjectPane>(*window).view(), c.section);
        // Ties must not depend on what was shown before. When the created column is clicked, the
        // view still has the descending titles 4, 3, 1, 2, yet 3 is expected before 4 again, as in
        // the catalogue.
        EXPECT_EQ(keysInView(*window), c.ascending) << "ascending, section " << c.section;
        EXPECT_EQ(PaneOf<ProjectPane>(*window).view()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        ClickHeader(PaneOf<ProjectPane>(*window).view(), c.section);
        // Descending is the exact mirror, ties included: created 2, 3, 4, 1 becomes 1, 4, 3, 2. A
        // stable sort with the comparison turned round would leave 3 before 4 and fail here.
        QList<QByteArray> descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(keysInView(*window), descending) << "descending, section " << c.section;
        EXPECT_EQ(PaneOf<ProjectPane>(*window).view()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // The selected project stays selected and open.
        const int selected = SelectedRow(PaneOf<ProjectPane>(*window).view());
        // SelectedRow gives -1 when nothing is selected, which must not be used as an index in the
        // next check.
        ASSERT_GE(selected, 0);
        EXPECT_EQ(ReadProjectField(PaneOf<ProjectPane>(*window).projectRows()[selected], ProjectField::Key),
                  open);
        EXPECT_EQ(PaneOf<WindowShared>(*window).project().row, selected);
    }
    window->close();
    // The last click was the second one on section 3, hence Description and 0 for descending. The
    // values are read after close(), which writes them.
    EXPECT_TRUE(readIni().contains(QStringLiteral("SortColPreview=Description")));
    EXPECT_TRUE(readIni().contains(QStringLiteral("SortPlusPreview=0")));
}

TEST_F(ProjectListTest, DeletesExactlyTheSelectedProjects) {
    WriteProject(folder.path(), {FixtureKey(1), "00000000", "one", "", "01/01/2020 10:00:00", ""}, {});
    WriteProject(folder.path(), {FixtureKey(2), "00000001", "two", "", "01/01/2020 10:00:00", ""}, {});
    WriteProject(folder.path(), {FixtureKey(3), "00000002", "three", "", "01/01/2020 10:00:00", ""}, {});
    folder.write(QStringLiteral("Projects/00000000/Data/read-only.txt"), "x");
    // A read-only file lies in a folder that is to be deleted; the deletion has to take it along.
    QFile::setPermissions(dataFile(QStringLiteral("Projects/00000000/Data/read-only.txt")), QFile::ReadOwner);
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    QItemSelectionModel* selection = PaneOf<ProjectPane>(*window).view()->selectionModel();
    // Adds row 2 to the selection without clearing it. Row 0 is already selected from the start,
    // which makes the 2 in the question, and row 1 stays out between them, so deleting a whole
    // range would be noticed.
    selection->select(PaneOf<ProjectPane>(*window).view()->model()->index(2, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Del in the project list asks about the projects; No keeps them.
    messages.answers = {MessageAnswer::No};
    // The key belongs to the list that has the focus, so the project list gets it first.
    PaneOf<ProjectPane>(*window).view()->setFocus();
    QTest::keyClick(PaneOf<ProjectPane>(*window).view(), Qt::Key_Delete);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Do you want to delete Projects (2)?     "));
    EXPECT_EQ(PaneOf<ProjectPane>(*window).catalogue().size(), 3);

    messages.answers = {MessageAnswer::Yes};
    PaneOf<MainMenus>(*window).menuActions().DeleteProject1->trigger();
    // The folders go off the GUI thread while the window stays locked.
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Do you want to delete Projects (2)?     "));
    EXPECT_EQ(messages.shown[1].caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(messages.shown[1].kind, MessageKind::WarningConfirmation);
    ASSERT_EQ(PaneOf<ProjectPane>(*window).catalogue().size(), 1);
    // Key 2 is left, and of the folders 00000001 alone: records and folders must go for the same
    // projects.
    EXPECT_EQ(ReadProjectField(PaneOf<ProjectPane>(*window).catalogue()[0], ProjectField::Key),
              FixtureKey(2));
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Projects/00000000"))));
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("Projects/00000001"))));
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Projects/00000002"))));
    // The remaining project is opened without a click, as the window title in the next check
    // confirms. It is also the selection that the second deletion works on.
    EXPECT_EQ(PaneOf<WindowShared>(*window).project().row, 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varnel Lumora 1.3 - two"));
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());

    // Deleting the last project leaves both lists empty.
    messages.answers = {MessageAnswer::Yes};
    PaneOf<MainMenus>(*window).menuActions().DeleteProject1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    EXPECT_TRUE(PaneOf<ProjectPane>(*window).catalogue().isEmpty());
    EXPECT_EQ(PaneOf<ProjectPane>(*window).view()->model()->rowCount(), 0);
    // The URL list shows the open project's URLs, so it must be empty once no project is left.
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 0);
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).projectCountText(), QStringLiteral("Projects: 0"));
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).urlCountText(), QStringLiteral("URLs: 0"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varnel Lumora 1.3"));
    EXPECT_EQ(QFileInfo(dataFile(QStringLiteral("Projects/projects.dat"))).size(), 0);
}

TEST_F(ProjectListTest, AClickOnEmptySpaceKeepsTheOpenProjectSelected) {
    WriteFourProjects();
    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    SelectRow(PaneOf<ProjectPane>(*window).view(), 3);
    QTreeView* view = PaneOf<ProjectPane>(*window).view();
    // Three pixels above the lower edge, where four rows are not expected to reach. The ASSERT
    // makes sure of it, since a click on a row would select that row and test something else.
    const QPoint below(20, view->viewport()->height() - 3);
    ASSERT_FALSE(view->indexAt(below).isValid());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(SelectedRow(view), -1) << "the click on empty space clears the view's selection";
    // The selection comes back from the event loop and not within the click, hence -1 before this
    // line and 3 after it. The open project is still row 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(SelectedRow(view), 3);
    EXPECT_EQ(PaneOf<WindowShared>(*window).project().row, 3);
}

TEST_F(ProjectListTest, StartOpensTheRememberedProjectWithTheSavedColumns) {
    WriteFourProjects();
    // A column's number is its place counted from 1, and 0 hides it. Column 1 at place 2 and
    // column 2 at place 1 give two columns, Created before Title. Preview names the project to
    // open by its key.
    folder.write(QStringLiteral("kvt.ini"),
                 QByteArray("[Program]\nPreview=") + FixtureKey(3) +
                     "\n[Window]\nColumn1Preview=2\nColumn2Preview=1\nColumn3Preview=0\n"
                     "Column4Preview=0\nSortColPreview=Title\nSortPlusPreview=1\n");
    auto window = StartWindow();
    // Attached before the timer's handler runs, so it also watches the changes made to the model
    // there; Fatal ends the run at the first broken rule. Declared after the window, it is
    // destroyed before the model it watches.
    QAbstractItemModelTester tester(PaneOf<ProjectPane>(*window).view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    window->AppLoadedTimerTimer();
    QAbstractItemModel* model = PaneOf<ProjectPane>(*window).view()->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Created"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
    // Sorted by title, "alpha" comes first, and its creation time stands in the first column.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("01/01/2020 10:00:00"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varnel Lumora 1.3 - same"));
    // The window title "same" would fit project 4 as well; the key settles that it is project 3.
    EXPECT_EQ(
        ReadProjectField(
            PaneOf<ProjectPane>(*window).projectRows()[SelectedRow(PaneOf<ProjectPane>(*window).view())],
            ProjectField::Key),
        FixtureKey(3));

    // The pop-up menu: a selected project can be renamed and deleted; no URLs, no review.
    Q_EMIT PaneOf<ProjectPane>(*window).popupMenu()->aboutToShow();
    // The signal sent by hand stands in for opening the menu, so the entries are read in the state
    // a user would see without a pop-up on the screen.
    EXPECT_TRUE(PaneOf<ProjectPane>(*window).popupActions().RenameProject->isEnabled());
    EXPECT_TRUE(PaneOf<ProjectPane>(*window).popupActions().DeleteProject->isEnabled());
    EXPECT_FALSE(PaneOf<ProjectPane>(*window).popupActions().ReloadReview->isEnabled());
}

} // namespace
} // namespace lumora::test
