/*
 * Exercises the URL and project dialogs by key presses, clicks and direct calls, then reads back
 * whether they saved, whether they closed and which messages they raised. Messages go to a
 * recorder instead of the screen, so a refused title shows up as an entry in its list. Tests that
 * depend on focus first wait for the window to become active, since Qt moves the keyboard focus
 * only within an active window.
 */
#include "common/usermessages.h"
#include "workbench/dialogs/projectdialog.h"
#include "workbench/dialogs/urldialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace lumora {
namespace {

TEST(UrlDialog, EnterSavesTheAddressAtOnce) {
    TForm3 dialog(QStringLiteral("New URL:"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New URL:"));
    EXPECT_EQ(dialog.size(), QSize(524, 94));
    EXPECT_EQ(dialog.Edit1->maxLength(), 2048);
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_TRUE(dialog.saved());
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("http://"));
    EXPECT_FALSE(dialog.isVisible());
}

// Unlike Enter in the test above, Cancel closes the dialog with saved() still false, although the
// text was changed.
TEST(UrlDialog, CancelLeavesItUnsaved) {
    TForm3 dialog(QStringLiteral("Edit URL:"));
    dialog.show();
    dialog.Edit1->setText(QStringLiteral("http://example.test/"));
    dialog.Button2->click();
    EXPECT_FALSE(dialog.saved());
    EXPECT_FALSE(dialog.isVisible());
}

// Gives each test a fresh message recorder and the same two taken titles. The dialogs report into
// the recorder by reference, so it has to outlive them; as a fixture member it does.
class ProjectDialogTest : public ::testing::Test {
protected:
    RecordedMessages messages;
    // The titles are bytes while the box holds a QString, so the comparison crosses an encoding;
    // the Cyrillic title covers that.
    QList<QByteArray> titles{"Existing", "Другой проект"};
};

TEST_F(ProjectDialogTest, NewProjectRefusesATakenTitleOnEnter) {
    TForm4 dialog(QStringLiteral("New Project:"), titles, messages);
    dialog.show();
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("Project"));
    EXPECT_EQ(dialog.Edit1->maxLength(), 128);
    // The spaces around the title are ignored when it is compared: "  Existing " counts as
    // "Existing" and is refused.
    dialog.Edit1->setText(QStringLiteral("  Existing "));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_FALSE(dialog.saved());
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.shown.size(), 1);
    // The five spaces at the end belong to the text, and the comparison is exact.
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Project already exists!     "));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));

    // Only an exact, case-sensitive match is a duplicate; non-ASCII titles compare too.
    dialog.Edit1->setText(QStringLiteral("Другой проект"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_FALSE(dialog.saved());
    EXPECT_EQ(messages.shown.size(), 2);
    // The dialog stayed open after both refusals, so a corrected title can be saved from the same
    // window. The lower-case "existing" differs from "Existing" and adds no third message.
    dialog.Edit1->setText(QStringLiteral("existing"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_TRUE(dialog.saved());
    EXPECT_EQ(dialog.title(), QStringLiteral("existing"));
    EXPECT_EQ(messages.shown.size(), 2);
}

// The two dialogs are built alike except for the caption, so the caption decides whether a taken
// title is refused.
TEST_F(ProjectDialogTest, LeavingTheTitleBoxTestsItInNewProjectModeOnly) {
    TForm4 created(QStringLiteral("New Project:"), titles, messages);
    created.show();
    created.activateWindow();
    created.Edit1->setFocus();
    created.Edit1->setText(QStringLiteral("Existing"));
    created.Edit1Exit();
    EXPECT_EQ(messages.shown.size(), 1);

    // The first dialog is still open here. The count staying at 1 shows that neither the exit nor
    // Enter in the rename dialog adds a message, and that the first dialog does not test its title
    // again when the second one appears.
    TForm4 renamed(QStringLiteral("Rename Project:"), titles, messages);
    renamed.show();
    renamed.Edit1->setText(QStringLiteral("Existing"));
    renamed.Edit1Exit();
    QTest::keyClick(renamed.Edit1, Qt::Key_Return);
    EXPECT_TRUE(renamed.saved());
    EXPECT_EQ(messages.shown.size(), 1);
}

// The title is tested on Save and when the focus moves on to the description; switching to
// another window or pressing Cancel tests nothing.
TEST_F(ProjectDialogTest, TheTitleIsTestedOnSaveAndOnMovingToTheDescriptionOnly) {
    // Each case starts with the taken title "Existing" in the box: told says whether a message is
    // due, saved what saved() must return afterwards.
    struct Case {
        const char* name;
        std::function<void(TForm4&)> act;
        bool told;
        bool saved;
    };
    const Case cases[] = {
        {"Save", [](TForm4& d) { d.Button1->click(); }, true, false},
        {"Tab to the description", [](TForm4& d) { QTest::keyClick(d.Edit1, Qt::Key_Tab); }, true, false},
        {"another window",
         [](TForm4& d) {
             // A change of window also reaches the box as a FocusOut event, told apart only by its
             // reason. Sending the event directly avoids the need for a second window.
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(d.Edit1, &out);
         },
         false, false},
        {"Cancel", [](TForm4& d) { QTest::mouseClick(d.Button2, Qt::LeftButton); }, false, false},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all the cases, so it is emptied first to let the count below
        // belong to one case.
        messages.shown.clear();
        TForm4 dialog(QStringLiteral("New Project:"), titles, messages);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << c.name;
        dialog.Edit1->setFocus();
        dialog.Edit1->setText(QStringLiteral("Existing"));
        c.act(dialog);
        // Exactly one message is due even for Save, so the title must not be tested twice for one
        // action.
        EXPECT_EQ(messages.shown.size(), c.told ? 1 : 0) << c.name;
        EXPECT_EQ(dialog.saved(), c.saved) << c.name;
    }
}

// Keys as the user presses them: each goes to whatever has the focus at that moment.
void PressKeys(QWidget& window, std::initializer_list<Qt::Key> keys) {
    for (const Qt::Key key : keys) {
        QWidget* focused = QApplication::focusWidget();
        // With no focus widget the key goes to the window itself, since keyClick needs a widget to
        // send to.
        QTest::keyClick(focused ? focused : &window, key);
    }
}

// The tabs list does not own its keys. Their arrays live as long as the cases array because the
// entries are brace-initialised in place; a list copied out of it must not outlive it.
struct FocusedButtonCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>(UserMessages&)> open;
    std::initializer_list<Qt::Key> tabs; // from the first box to the button
    const char* button;                  // the caption of the button that gets the focus
    bool saved;
};

// Both dialogs have a saved() of their own, so the concrete type is looked up first. Precondition:
// the dialog is a TForm3 or a TForm4, because the second cast is not checked for null.
bool DialogSaved(const QDialog& dialog) {
    if (const auto* url = qobject_cast<const TForm3*>(&dialog))
        return url->saved();
    return qobject_cast<const TForm4*>(&dialog)->saved();
}

// Tab to a button, then Enter: the focused button is pressed, not the default one, and not nothing.
TEST_F(ProjectDialogTest, EnterPressesTheFocusedButton) {
    // Returns a factory for one caption. It keeps just the pointer, which is fine for the string
    // literals passed below.
    const auto project = [this](const char* caption) {
        return [this, caption](UserMessages& shown) {
            return std::make_unique<TForm4>(QString::fromLatin1(caption), titles, shown);
        };
    };
    const auto url = [](UserMessages&) {
        return std::make_unique<TForm3>(QStringLiteral("New URL:"));
    };
    // In the project dialog the order is title, description, Save, Cancel, hence two or three
    // Tabs; the description must pass Tab on instead of taking it as text. The URL dialog has one
    // box, so its second Tab reaches Cancel.
    const FocusedButtonCase cases[] = {
        {"New Project, Save", project("New Project:"), {Qt::Key_Tab, Qt::Key_Tab}, "Save", true},
        {"New Project, Cancel",
         project("New Project:"),
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab},
         "Cancel",
         false},
        {"Rename Project, Save", project("Rename Project:"), {Qt::Key_Tab, Qt::Key_Tab}, "Save", true},
        {"Rename Project, Cancel",
         project("Rename Project:"),
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab},
         "Cancel",
         false},
        {"URL, Cancel beside the default Save", url, {Qt::Key_Tab, Qt::Key_Tab}, "Cancel", false},
    };
    for (const FocusedButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        const std::unique_ptr<QDialog> dialog = c.open(messages);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Without a name findChild returns the first line edit, which serves both dialog types.
        dialog->findChild<QLineEdit*>()->setFocus();
        PressKeys(*dialog, c.tabs);
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(), QString::fromLatin1(c.button));
        PressKeys(*dialog, {Qt::Key_Return});
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(DialogSaved(*dialog), c.saved);
        // Tabbing out of the title box tests the title in new-project mode, but the default
        // "Project" is not taken, so nothing is reported.
        EXPECT_TRUE(messages.shown.isEmpty());
    }
}

TEST_F(ProjectDialogTest, DescriptionTakesLineBreaksUpTo256Characters) {
    TForm4 dialog(QStringLiteral("New Project:"), titles, messages);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(524, 207));
    dialog.Memo1->setFocus();
    QTest::keyClicks(dialog.Memo1, QStringLiteral("first"));
    // In the description Enter must insert a line break and not press the default button, or the
    // dialog would be saved here.
    QTest::keyClick(dialog.Memo1, Qt::Key_Return);
    QTest::keyClicks(dialog.Memo1, QStringLiteral("second"));
    EXPECT_FALSE(dialog.saved());
    EXPECT_EQ(dialog.description(), QStringLiteral("first\nsecond"));
    // The limit also holds for text set in one go: of 300 characters the first 256 stay.
    dialog.Memo1->setPlainText(QString(300, QLatin1Char('d')));
    EXPECT_EQ(dialog.Memo1->toPlainText().size(), 256);
    dialog.Button2->click();
    EXPECT_FALSE(dialog.saved());
}

} // namespace
} // namespace lumora
