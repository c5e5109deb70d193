/*
 * Tests the update dialog as a control panel that does no update itself: its buttons and close
 * requests become signals, and its owner reports back through setRunning() and the progress calls.
 * The fixture listens to five signals at once, so a test can also show that a signal was not sent.
 * The running state decides most of the behaviour: it locks the start options and turns a close
 * into a refusal, with a request for the tray if that option is checked.
 */
#include "tests/support/screenshot.h"
#include "workbench/dialogs/updatepreviewfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// Each test gets its own dialog, already shown, with its signals recorded from the start.
class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override { dialog.show(); }

    // Joins the three progress labels into one text, processed, failed and percent, such as "1 of
    // 4|0|25 %", so one comparison covers them all.
    QString progressTexts() const {
        return dialog.Label3->text() + QLatin1Char('|') + dialog.Label5->text() + QLatin1Char('|') +
               dialog.Label6->text();
    }

    // Declared before the spies, which connect to it when they are built; it is also destroyed
    // after them.
    TUpdatePreviewFrm dialog;
    QSignalSpy updates{&dialog, &TUpdatePreviewFrm::updateRequested};
    QSignalSpy stops{&dialog, &TUpdatePreviewFrm::stopRequested};
    QSignalSpy threads{&dialog, &TUpdatePreviewFrm::threadCountChanged};
    QSignalSpy trays{&dialog, &TUpdatePreviewFrm::trayRequested};
    QSignalSpy idleCloses{&dialog, &TUpdatePreviewFrm::closedWhileIdle};
};

TEST_F(UpdateDialogTest, OpensWithItsCaptionsAndNothingChecked) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Update Project:"));
    EXPECT_EQ(dialog.size(), QSize(371, 212));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.isModal());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

    // Pairs each text with its expected value. The spaces inside the button captions and the group
    // title are part of the texts and are compared as well.
    const std::pair<QString, const char*> captions[] = {
        {dialog.CheckBox1->text(), "Start from Selected URL"},
        {dialog.CheckBox2->text(), "Update Selected"},
        {dialog.CheckBox4->text(), "Minimize to Tray"},
        {dialog.Label1->text(), "Threads:"},
        {dialog.Edit1->text(), "1"},
        {dialog.Btn1->text(), "  Update       "},
        {dialog.Btn1->toolTip(), "Start Update Process"},
        {dialog.Btn2->text(), "     Stop         "},
        {dialog.Btn2->toolTip(), "Stop Update Process"},
        {dialog.GroupBox1->title(), " Progress: "},
        {dialog.Label2->text(), "Processed:"},
        {dialog.Label3->text(), "0 of 0"},
        {dialog.Label4->text(), "Failed:"},
        {dialog.Label5->text(), "0"},
        {dialog.Label6->text(), "0 %"},
    };
    for (const auto& [actual, expected] : captions)
        EXPECT_EQ(actual, QString::fromLatin1(expected));

    EXPECT_FALSE(dialog.startFromSelected());
    EXPECT_FALSE(dialog.updateSelected());
    EXPECT_FALSE(dialog.minimizeToTray());
    EXPECT_FALSE(dialog.isRunning());
    EXPECT_TRUE(dialog.Edit1->isReadOnly());
    EXPECT_TRUE(dialog.Label6->alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(dialog.ProgressBar1->value(), 0);
    // The three progress rows lie inside the group.
    EXPECT_TRUE(dialog.GroupBox1->isAncestorOf(dialog.ProgressBar1));
    EXPECT_TRUE(dialog.GroupBox1->isAncestorOf(dialog.Label6));
}

// The getters read the boxes at the moment of the call, so each one changes alone and at once.
TEST_F(UpdateDialogTest, TheOptionsAreReadFromTheCheckBoxes) {
    dialog.CheckBox1->setChecked(true);
    EXPECT_TRUE(dialog.startFromSelected());
    EXPECT_FALSE(dialog.updateSelected());
    dialog.CheckBox2->setChecked(true);
    dialog.CheckBox1->setChecked(false);
    EXPECT_FALSE(dialog.startFromSelected());
    EXPECT_TRUE(dialog.updateSelected());
    EXPECT_FALSE(dialog.minimizeToTray());
    dialog.CheckBox4->setChecked(true);
    EXPECT_TRUE(dialog.minimizeToTray());
}

// A click on Update only sends the request; it does not put the dialog into the running state.
TEST_F(UpdateDialogTest, ButtonsAskForUpdateAndStop) {
    dialog.Btn1->click();
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(stops.count(), 0);
    dialog.Btn2->click();
    EXPECT_EQ(stops.count(), 1);
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(UpdateDialogTest, TheThreadCountStaysWithinOneToTen) {
    struct Case {
        int set;
        int shown;
    };
    // Values outside the range are moved to its nearest end: 15 becomes 10, and 0 and -4 become 1.
    for (const Case c : {Case{3, 3}, Case{10, 10}, Case{15, 10}, Case{0, 1}, Case{-4, 1}, Case{7, 7}}) {
        dialog.setThreadCount(c.set);
        EXPECT_EQ(dialog.threadCount(), c.shown) << c.set;
        EXPECT_EQ(dialog.Edit1->text(), QString::number(c.shown)) << c.set;
    }
    // Each change was reported with the new count, also the ones made by the owner.
    QList<int> reported;
    for (const QList<QVariant>& arguments : threads)
        reported.append(arguments.at(0).toInt());
    // Six calls give four reports. 15 ends at the 10 already shown and -4 at the 1 already shown,
    // so neither counts as a change.
    EXPECT_EQ(reported, (QList<int>{3, 10, 1, 7}));
}

TEST_F(UpdateDialogTest, TheArrowsStepTheThreadsWithoutWrapping) {
    dialog.setThreadCount(9);
    // Drops the report of the setup call, so the count below covers the keys alone.
    threads.clear();
    QTest::keyClick(dialog.UpDown1, Qt::Key_Up);
    QTest::keyClick(dialog.UpDown1, Qt::Key_Up);
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("10"));
    // The first key goes from 9 to 10 and the second stays there, so one change is reported.
    // Wrapping would have gone on to 1.
    ASSERT_EQ(threads.count(), 1);
    EXPECT_EQ(threads.at(0).at(0).toInt(), 10);

    dialog.setThreadCount(2);
    threads.clear();
    QTest::keyClick(dialog.UpDown1, Qt::Key_Down);
    QTest::keyClick(dialog.UpDown1, Qt::Key_Down);
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("1"));
    ASSERT_EQ(threads.count(), 1);
    EXPECT_EQ(threads.at(0).at(0).toInt(), 1);
}

TEST_F(UpdateDialogTest, TheThreadsCannotBeTypedIn) {
    dialog.setThreadCount(4);
    threads.clear();
    // Both typing and deleting are tried, since either could change the number in an ordinary spin
    // box.
    QTest::keyClicks(dialog.UpDown1, QStringLiteral("7"));
    QTest::keyClick(dialog.UpDown1, Qt::Key_Backspace);
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("4"));
    EXPECT_EQ(threads.count(), 0);
    // It shows as a box that takes no typing: the window's colour behind the number, no text cursor.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_EQ(dialog.Edit1->palette().color(group, QPalette::Base),
                  dialog.palette().color(group, QPalette::Window));
    // Guards the check above: if the window and an ordinary box had the same colour, it would
    // prove nothing.
    EXPECT_NE(dialog.Edit1->palette().color(QPalette::Active, QPalette::Base),
              QLineEdit().palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(dialog.Edit1->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(UpdateDialogTest, EnterPressesTheFocusedButtonOnly) {
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // On a check box Enter starts nothing.
    dialog.CheckBox1->setFocus();
    // The key goes to the widget that has the focus, as a real one would. A default button would
    // react to Enter here, so Update must not be one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(stops.count(), 0);
    // Tab from the threads box to Update, then Enter; one more Tab to Stop, then Enter.
    dialog.UpDown1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog.Btn1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(stops.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog.Btn2);
    // The keypad's Enter is a key code of its own and has to press the button just like Return
    // above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(stops.count(), 1);
}

TEST_F(UpdateDialogTest, ARunDisablesUpdateAndTheRunOptionsOnly) {
    // Runs through the states twice to show that the options come back after a run and can be
    // locked again.
    for (const bool running : {true, false, true, false}) {
        dialog.setRunning(running);
        EXPECT_EQ(dialog.isRunning(), running);
        EXPECT_EQ(dialog.Btn1->isEnabled(), !running);
        EXPECT_EQ(dialog.CheckBox1->isEnabled(), !running);
        EXPECT_EQ(dialog.CheckBox2->isEnabled(), !running);
        // Stop, the tray option and the threads stay usable during a run.
        EXPECT_TRUE(dialog.Btn2->isEnabled());
        EXPECT_TRUE(dialog.CheckBox4->isEnabled());
        EXPECT_TRUE(dialog.UpDown1->isEnabled());
    }
}

TEST_F(UpdateDialogTest, ACloseDuringARunIsRefusedAndGoesToTheTrayWhenAsked) {
    dialog.setRunning(true);
    // Some progress is made first, so the check at the end can show that refused closes leave it
    // alone.
    dialog.startProgress(4);
    dialog.advanceProgress();
    struct Case {
        bool tray;
        int trayRequests;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        trays.clear();
        dialog.CheckBox4->setChecked(c.tray);
        // close() returns false for a refusal, with or without the tray option. The dialog does
        // not hide itself; hiding to the tray is left to the owner, who gets the signal.
        EXPECT_FALSE(dialog.close());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(trays.count(), c.trayRequests);
        // Escape is a close request as well.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        // close() and Escape each send one request, so with the tray option there are two by now
        // and without it none.
        EXPECT_EQ(trays.count(), 2 * c.trayRequests);
    }
    EXPECT_EQ(idleCloses.count(), 0);
    // One of four is 25 %, unchanged by the four refused closes.
    EXPECT_EQ(progressTexts(), QStringLiteral("1 of 4|0|25 %"));
    EXPECT_EQ(dialog.ProgressBar1->value(), 1);
}

TEST_F(UpdateDialogTest, AnIdleCloseClearsTheProgressAndHides) {
    // The tray option is on, yet an idle close must not ask for the tray: it matters only during a
    // run.
    dialog.CheckBox4->setChecked(true);
    dialog.setRunning(true);
    dialog.startProgress(3);
    dialog.advanceProgress();
    dialog.advanceProgress();
    dialog.showFailed(1);
    // Ending the run leaves the progress in view; it is the close that clears it.
    dialog.setRunning(false);

    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(idleCloses.count(), 1);
    EXPECT_EQ(trays.count(), 0);
    EXPECT_EQ(progressTexts(), QStringLiteral("0 of 0|0|0 %"));
    EXPECT_EQ(dialog.ProgressBar1->value(), 0);
    // The options are kept for the next time the dialog is shown.
    EXPECT_TRUE(dialog.minimizeToTray());

    dialog.show();
    // Fills the progress without setRunning(true), so the dialog still counts as idle and Escape
    // closes it.
    dialog.startProgress(2);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // The second report shows that a dialog hidden and shown again still announces its closing.
    EXPECT_EQ(idleCloses.count(), 2);
    EXPECT_EQ(progressTexts(), QStringLiteral("0 of 0|0|0 %"));
}

TEST_F(UpdateDialogTest, TheProgressCountsTheMergedUrls) {
    struct Step {
        const char* texts;
        int value;
    };
    dialog.startProgress(3);
    EXPECT_EQ(dialog.ProgressBar1->minimum(), 0);
    EXPECT_EQ(dialog.ProgressBar1->maximum(), 3);
    // The percentage is cut, not rounded: 2 of 3 is 66.7 and shows as 66 %. Failures have a count
    // of their own and do not slow the processed one.
    const Step steps[] = {
        {"0 of 3|0|0 %", 0}, {"1 of 3|0|33 %", 1}, {"2 of 3|1|66 %", 2}, {"3 of 3|1|100 %", 3}};
    for (const Step& step : steps) {
        // The first step checks the state right after startProgress(), before anything is counted.
        if (step.value > 0)
            dialog.advanceProgress();
        if (step.value == 2)
            dialog.showFailed(1);
        EXPECT_EQ(progressTexts(), QLatin1String(step.texts));
        EXPECT_EQ(dialog.ProgressBar1->value(), step.value);
    }

    // A new run starts from nothing, failures included.
    dialog.startProgress(0);
    // A total of 0 gives the bar a maximum of 1, since Qt draws a bar whose minimum and maximum
    // are both 0 as a busy indicator. The label still says "0 of 0", with no division by zero.
    EXPECT_EQ(dialog.ProgressBar1->maximum(), 1);
    EXPECT_EQ(dialog.ProgressBar1->value(), 0);
    EXPECT_EQ(progressTexts(), QStringLiteral("0 of 0|0|0 %"));
}

// Puts the dialog into a typical state in the middle of a run and takes its picture, checking the
// texts first.
TEST_F(UpdateDialogTest, Screenshot) {
    dialog.setThreadCount(3);
    dialog.CheckBox1->setChecked(true);
    dialog.setRunning(true);
    dialog.startProgress(7);
    for (int i = 0; i < 3; ++i)
        dialog.advanceProgress();
    dialog.showFailed(1);
    // Lets the event loop run briefly so that pending repaints are done before the picture is
    // taken.
    QTest::qWait(20);
    // 3 of 7 is 42.86, shown as 42 %.
    EXPECT_EQ(progressTexts(), QStringLiteral("3 of 7|1|42 %"));
    test::SaveScreenshot(dialog, QStringLiteral("dialog-update-project.png"));
}

} // namespace
} // namespace lumora
