/*
 * Checks that the menus can be worked from the keyboard, first by their captions and then by key
 * presses sent to a shown window. The caption test walks a table of menus, compares the visible
 * words and gathers the mnemonics in sets, which reveals a letter used twice. The key tests need
 * the window to be active before the first press, and they poll for a menu to open or close
 * because that follows from the event loop.
 */
#include "tests/window/mainwindowfixture.h"
#include "workbench/window/mainactions.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <vector>

namespace lumora::test {
namespace {

// The words a menu shows: its caption without the mnemonic marks ("&&" shows one "&").
QString Visible(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the mark and takes the character after it unseen, so "E&xit" gives "Exit" and "A
        // && B" gives "A & B". A lone "&" at the very end has nothing after it and stays.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// The menu's entries as they show, "-" for a separator.
QStringList VisibleEntries(const QMenu* menu) {
    // Separators get an entry of their own, so one that is missing or misplaced fails the
    // comparison too.
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : Visible(action->text()));
    return entries;
}

// Names the menu by a pointer to member, so the table holds no menu of a particular window;
// m.*c.menu picks it from the window under test.
struct MenuCase {
    const char* name;
    QMenu* MainMenuActions::*menu;
    // Compared with its outer spaces, as in " File ", so these count as part of the words.
    const char* title;
    std::vector<const char*> entries;
};

// Every menu keeps its words and reaches each entry by a letter of its own.
TEST_F(MainWindowTest, EveryMenuAndEntryHasItsOwnMnemonicAndKeepsItsWords) {
    auto window = StartWindow();
    const MainMenuActions& m = PaneOf<MainMenus>(*window).menuActions();
    const MenuCase cases[] = {
        {"File",
         &MainMenuActions::File,
         " File ",
         {"New Project", "Rename Project", "Delete Project", "-", "Exit"}},
        {"Review", &MainMenuActions::Review, " Review", {"Reload Review", "Generate Review", "-", "Style"}},
        {"Style", &MainMenuActions::Style, "Style", {"Simple", "Gallery", "Gray Granite"}},
        {"URL",
         &MainMenuActions::Url,
         " URL ",
         {"Browse URL", "-", "New URL", "Edit", "Delete", "-", "Cut", "Copy", "Paste", "-", "Import URL", "-",
          "History..."}},
        {"Import URL", &MainMenuActions::ImportURL, "Import URL", {"File", "Windows Clipboard", "Web Page"}},
        {"Screenshot",
         &MainMenuActions::Screenshot,
         "Screenshot ",
         {"Open", "Copy to Clipboard", "Save to File", "-", "Thumbnail"}},
        {"Tools", &MainMenuActions::Tools, " Tools ", {"Check URL", "Update Project", "Search", "Options"}},
        {"Help", &MainMenuActions::HelpMenu, " Help ", {"Help", "About...", "Check for Updates"}},
    };
    // Lives across the whole loop for the menus of the bar, while the set for entries starts empty
    // with every menu: two menus may use the same letter inside, one menu may not use it twice.
    QSet<QKeySequence> topKeys;
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QMenu* menu = m.*c.menu;
        EXPECT_EQ(Visible(menu->title()), QString::fromLatin1(c.title));
        QStringList expected;
        for (const char* entry : c.entries)
            expected << QString::fromLatin1(entry);
        EXPECT_EQ(VisibleEntries(menu), expected);
        QSet<QKeySequence> keys;
        for (const QAction* entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            // Gives Alt with the marked letter, in which case does not matter, or an empty
            // sequence for a caption without a mark.
            const QKeySequence key = QKeySequence::mnemonic(entry->text());
            EXPECT_FALSE(key.isEmpty()) << entry->text().toStdString();
            EXPECT_FALSE(keys.contains(key)) << entry->text().toStdString() << " shares its letter";
            keys.insert(key);
        }
        if (window->menuBar()->actions().contains(menu->menuAction())) {
            const QKeySequence key = QKeySequence::mnemonic(menu->title());
            EXPECT_FALSE(key.isEmpty());
            EXPECT_FALSE(topKeys.contains(key))
                << "two menus of the bar share " << key.toString().toStdString();
            topKeys.insert(key);
        }
    }
    // The table has eight menus; Style and Import URL open from entries of Review and URL and are
    // not on the bar, which leaves six.
    EXPECT_EQ(topKeys.size(), 6);
    EXPECT_EQ(QKeySequence::mnemonic(m.File->title()), QKeySequence(Qt::ALT | Qt::Key_F));
}

// The key is held together with its modifiers and taken apart again for keyClick; plain F10
// converts to a combination without modifiers.
struct MenuKeyCase {
    const char* name;
    QKeyCombination key;
    QMenu* MainMenuActions::*opens;
};

// F10 and Alt with a menu's letter open that menu, as a user presses them on the window.
TEST_F(MainWindowTest, F10AndAltWithALetterOpenTheMenus) {
    auto window = StartWindow();
    window->activateWindow();
    // Shortcuts of a window work while it is active, so going on without this would fail for a
    // reason that has nothing to do with the menus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const MainMenuActions& m = PaneOf<MainMenus>(*window).menuActions();
    const MenuKeyCase cases[] = {
        {"F10", Qt::Key_F10, &MainMenuActions::File},
        {"Alt+F", Qt::ALT | Qt::Key_F, &MainMenuActions::File},
        {"Alt+U", Qt::ALT | Qt::Key_U, &MainMenuActions::Url},
        {"Alt+S", Qt::ALT | Qt::Key_S, &MainMenuActions::Screenshot},
        {"Alt+T", Qt::ALT | Qt::Key_T, &MainMenuActions::Tools},
    };
    for (const MenuKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked for again on every pass, as opening and closing a menu can move the focus. With no
        // focused widget the key goes to the window.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), c.key.key(), c.key.keyboardModifiers());
        QMenu* menu = m.*c.opens;
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
        EXPECT_EQ(window->menuBar()->activeAction(), menu->menuAction());
        // Closed and waited for, so the next key does not meet a menu that is still open.
        menu->close();
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 5000);
    }

    // A locked window has no menu to open.
    PaneOf<WindowShared>(*window).LockWindow();
    QTest::keyClick(window.get(), Qt::Key_F10);
    // Handles what the key may have queued; without it the menu could be found hidden merely
    // because its turn had not come.
    QApplication::processEvents();
    EXPECT_FALSE(m.File->isVisible());
    PaneOf<WindowShared>(*window).UnlockWindow();
}

// An entry is reached by its letter once its menu is open: Alt+H, then H asks for the help page.
TEST_F(MainWindowTest, AMenuEntryIsChosenByItsLetter) {
    auto window = StartWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(PaneOf<MainMenus>(*window).menuActions().HelpMenu->isVisible(), 5000);
    // Sent to the open menu and without Alt, since an open menu takes the bare letter of an entry.
    QTest::keyClick(PaneOf<MainMenus>(*window).menuActions().HelpMenu, Qt::Key_H);
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), 1, 5000);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Help file not found!"));
    EXPECT_FALSE(PaneOf<MainMenus>(*window).menuActions().HelpMenu->isVisible());
}

} // namespace
} // namespace lumora::test
