/*
 * Tests the options dialog against a live Settings object, a temporary ini file and a recorder for
 * messages. Changes made in the controls go into the Settings object while the dialog is open;
 * Apply and OK hand it to a write callback that stores it in the file, and Cancel puts back the
 * values of the last Apply. The tests therefore compare three places: the controls, the settings
 * in memory and the file. The number of callback runs shows whether a write took place.
 */
#include "common/usermessages.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempfolder.h"
#include "workbench/dialogs/optionsdialog.h"
#include "workbench/store/inifile.h"
#include "workbench/store/secretstore.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

// The dialog works on the fixture's own settings, so a test can prepare them before open() and
// read the changes afterwards without asking the dialog.
class OptionsDialogTest : public ::testing::Test {
protected:
    // Builds and shows the dialog. Values set in settings must be in place before this call,
    // because the controls are filled from them.
    std::unique_ptr<TForm2> open() {
        // Stands in for the program's own save step: it counts the call and really writes the
        // file, so that stored() can check the result.
        auto write = [this](const Settings& written) {
            ++writes;
            WriteProgramSettings(iniPath, written, secrets);
        };
        // The screen size is passed as a function, which lets a test replace the real screen with
        // any size.
        auto dialog = std::make_unique<TForm2>(settings, write, messages, [this] { return screen; });
        dialog->show();
        return dialog;
    }
    // Loads the file again on each call, so it shows what is on disk and not what the dialog holds
    // in memory.
    std::optional<QString> stored(QStringView section, QStringView key) const {
        return IniFile::Load(iniPath).value(section, key);
    }
    // Types into a box that has the focus, as the user would.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        // With the old text selected the first key replaces it, so the box sees each step of the
        // new text: "300" arrives as "3", "30", "300".
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // Has to stay ahead of iniPath and secrets: members are initialised in the order they are
    // declared, and both take their paths from this folder.
    test::TempFolder folder;
    QString iniPath = folder.file(u"kvt.ini"_s);
    SecretStore secrets{folder.file(u"config/secret.key"_s)};
    Settings settings;
    RecordedMessages messages;
    QSize screen{1280, 1024};
    // Counts the runs of the write callback, from Apply and OK alike.
    int writes = 0;
};

TEST_F(OptionsDialogTest, OpensOnTheScreenshotTabWithTheSettingsShown) {
    // Choice 6 is "Other", the one with a free size, so the size below is shown as given and its
    // up-downs are enabled.
    settings.scrSize = 6;
    settings.scrWidth = 1500;
    settings.scrHeight = 1100;
    settings.threadCount = 7;
    settings.createThumb = false;
    settings.proxyServer = u"proxy.example"_s;
    settings.proxyPassw = u"s3cret"_s;
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), u"Options"_s);
    EXPECT_EQ(dialog->size(), QSize(418, 243));
    EXPECT_EQ(dialog->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(dialog->RadioButton6->isChecked());
    EXPECT_EQ(dialog->Edit2->text(), u"1500"_s);
    EXPECT_TRUE(dialog->UpDown2->isEnabled());
    EXPECT_EQ(dialog->Edit1->text(), u"7"_s);
    EXPECT_TRUE(dialog->Edit1->isReadOnly());
    EXPECT_TRUE(dialog->CheckBox2->isChecked());
    EXPECT_FALSE(dialog->CheckBox3->isChecked());
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
    EXPECT_FALSE(dialog->Edit8->isEnabled()) << "the proxy boxes follow Use Proxy Server";
    EXPECT_FALSE(dialog->Label40->isEnabled());
    EXPECT_EQ(dialog->Edit11->echoMode(), QLineEdit::Password);
    // One asterisk for each of the six characters of the password.
    EXPECT_EQ(dialog->Edit11->displayText(), u"******"_s) << "the password is never shown";
    // Apply starts disabled, as nothing differs from the settings the dialog was opened with.
    EXPECT_FALSE(dialog->Button3->isEnabled());
    test::SaveScreenshot(*dialog, u"options-screenshot.png"_s);
    // Page 2 holds the proxy boxes.
    dialog->PageControl1->setCurrentIndex(2);
    dialog->CheckBox1->click();
    EXPECT_TRUE(dialog->Edit8->isEnabled());
    test::SaveScreenshot(*dialog, u"options-proxy.png"_s);
}

TEST_F(OptionsDialogTest, ThePresetsSetTheSizeAndOtherKeepsIt) {
    auto dialog = open();
    // This preset takes the size of the screen, here the fixture's 1280 x 1024.
    dialog->RadioButton5->click();
    EXPECT_EQ(QSize(settings.scrWidth, settings.scrHeight), QSize(1280, 1024));
    EXPECT_EQ(settings.scrSize, 5);
    EXPECT_FALSE(dialog->UpDown2->isEnabled());
    EXPECT_FALSE(dialog->Label3->isEnabled());
    EXPECT_EQ(dialog->Edit3->text(), u"1024"_s);

    // "Other" changes the choice but not the size, and makes the up-downs usable again.
    dialog->RadioButton6->click();
    EXPECT_EQ(settings.scrSize, 6);
    EXPECT_EQ(QSize(settings.scrWidth, settings.scrHeight), QSize(1280, 1024));
    EXPECT_TRUE(dialog->UpDown2->isEnabled());
    EXPECT_TRUE(dialog->Label2->isEnabled());

    // The keys arrive one at a time: 3, 30 and 300 are taken, the last 0 would make 3000 and is
    // refused, so 300 remains.
    type(dialog->Edit2, u"3000"_s);
    EXPECT_EQ(settings.scrWidth, 300) << "the up-down refuses a width above 2400";
    type(dialog->Edit2, u"2400"_s);
    EXPECT_EQ(settings.scrWidth, 2400);

    dialog->RadioButton1->click();
    EXPECT_EQ(QSize(settings.scrWidth, settings.scrHeight), QSize(640, 480));
    EXPECT_EQ(dialog->Edit2->text(), u"640"_s);
}

TEST_F(OptionsDialogTest, AScreenBeyondTheUpDownsStaysTheScreenshotSize) {
    // Wider than the 2400 the width up-down can hold. The preset must still store the true size.
    screen = QSize(3840, 2160);
    auto dialog = open();
    dialog->RadioButton5->click();
    EXPECT_EQ(QSize(settings.scrWidth, settings.scrHeight), QSize(3840, 2160));
    // "Other" then keeps what the up-downs can hold, a size the settings file accepts.
    dialog->RadioButton6->click();
    // Only the width is cut, from 3840 to 2400; the height of 2160 is within its own limit.
    EXPECT_EQ(QSize(settings.scrWidth, settings.scrHeight), QSize(2400, 2160));
}

TEST_F(OptionsDialogTest, ApplyIsEnabledOnlyWhileSomethingDiffers) {
    auto dialog = open();
    // Makes one change and returns whether Apply is enabled right after it.
    const auto applyAfter = [&](const std::function<void()>& change) {
        change();
        return dialog->Button3->isEnabled();
    };
    EXPECT_TRUE(applyAfter([&] { dialog->RadioButton3->click(); }));
    // Apply follows a comparison of values, not a flag that something was touched: returning to
    // the starting choice disables it again.
    EXPECT_FALSE(applyAfter([&] { dialog->RadioButton2->click(); })) << "back to 800 x 600";
    EXPECT_TRUE(applyAfter([&] { dialog->UpDown1->stepUp(); }));
    // The thread count starts at 3, so one step up gives 4 and the step down restores it.
    EXPECT_EQ(settings.threadCount, 4);
    EXPECT_FALSE(applyAfter([&] { dialog->UpDown1->stepDown(); }));
    EXPECT_TRUE(applyAfter([&] { dialog->CheckBox2->click(); }));
    EXPECT_FALSE(settings.createScr);
    EXPECT_FALSE(applyAfter([&] { dialog->CheckBox2->click(); }));
    EXPECT_TRUE(applyAfter([&] { dialog->CheckBox1->click(); }));
    EXPECT_FALSE(applyAfter([&] { dialog->CheckBox1->click(); }));
    // The proxy is switched on and applied, which makes that state the new base for the
    // comparisons below.
    dialog->CheckBox1->click();
    dialog->Button3->click();
    // Texts compare exactly; the proxy boxes count when they are left.
    dialog->Edit8->setText(u"proxy"_s);
    // setText alone does not reach the settings here; the exit handler takes the text over.
    EXPECT_TRUE(applyAfter([&] { dialog->Edit8Exit(); }));
    dialog->Edit8->setText(u"  "_s);
    EXPECT_FALSE(applyAfter([&] { dialog->Edit8Exit(); })) << "trimmed, it is empty as before";
    EXPECT_TRUE(applyAfter([&] { type(dialog->Edit9, u"8080"_s); })) << "the port follows every key";
    EXPECT_EQ(settings.proxyPort, u"8080"_s);
    EXPECT_FALSE(applyAfter([&] { dialog->Edit9->clear(); }));
    // The single write is the Apply above; the later changes were never written.
    EXPECT_EQ(writes, 1);
}

TEST_F(OptionsDialogTest, ThePortTakesDigitsAndRefusesNumbersOutsideItsRange) {
    // The proxy boxes are enabled only while the proxy is in use.
    settings.useProxy = true;
    auto dialog = open();
    // Of the seven keys just 8, 0, 8 and 0 are digits, which leaves 8080.
    type(dialog->Edit9, u"8a0-8 0"_s);
    EXPECT_EQ(dialog->Edit9->text(), u"8080"_s) << "other keys are dropped";
    type(dialog->Edit9, u"1234567"_s);
    EXPECT_EQ(dialog->Edit9->text(), u"12345"_s) << "at most five characters";

    // An empty port is allowed, and the upper bound is 65536 itself, so 65537 is the first one
    // refused. "00080" counts as 80 but keeps its zeros in the settings.
    const struct {
        QString port;
        bool accepted;
    } cases[] = {{u""_s, true},       {u"1"_s, true},  {u"65535"_s, true},  {u"65536"_s, true},
                 {u"65537"_s, false}, {u"0"_s, false}, {u"99999"_s, false}, {u"00080"_s, true}};
    for (const auto& c : cases) {
        messages.shown.clear();
        dialog->Edit9->setText(c.port);
        // The exit handler returns whether the port was accepted, and a refusal must also raise
        // exactly one message.
        EXPECT_EQ(dialog->Edit9Exit(), c.accepted) << c.port.toStdString();
        EXPECT_EQ(settings.proxyPort, c.port) << "the typed value stays until it is corrected";
        if (c.accepted) {
            EXPECT_TRUE(messages.shown.isEmpty());
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, u"Value must be between 1 and 65536"_s);
        EXPECT_EQ(messages.shown[0].caption, u"Error..."_s);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    }
}

TEST_F(OptionsDialogTest, LeavingARefusedPortPutsTheFocusBack) {
    settings.useProxy = true;
    auto dialog = open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // A widget on a hidden page cannot take the focus, so the proxy page is shown first.
    dialog->PageControl1->setCurrentIndex(2);
    type(dialog->Edit9, u"70000"_s);
    // 70000 has five digits, so it can be typed and is refused only when the box is left.
    QTest::keyClick(dialog->Edit9, Qt::Key_Tab);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(dialog->Edit9->hasFocus());

    // Enter walks the proxy boxes round.
    type(dialog->Edit9, u"3128"_s);
    // The round is port, user, password, server and then the port again, as far as the steps below
    // follow it.
    QTest::keyClick(dialog->Edit9, Qt::Key_Return);
    EXPECT_TRUE(dialog->Edit10->hasFocus());
    QTest::keyClicks(dialog->Edit10, u" me "_s);
    QTest::keyClick(dialog->Edit10, Qt::Key_Return);
    EXPECT_TRUE(dialog->Edit11->hasFocus());
    // The user name is taken when the box is left, without the spaces around it.
    EXPECT_EQ(settings.proxyUser, u"me"_s);
    QTest::keyClick(dialog->Edit11, Qt::Key_Return);
    EXPECT_TRUE(dialog->Edit8->hasFocus());
    EXPECT_TRUE(dialog->isVisible()) << "Enter in a box closes nothing";
    // Still the one message from 70000: the corrected port and the other boxes raised none.
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(OptionsDialogTest, CancelRestoresTheValuesOfTheLastApply) {
    auto dialog = open();
    dialog->RadioButton4->click();
    dialog->CheckBox3->click();
    // Apply writes the file and makes the current values the ones Cancel returns to: choice 4 with
    // 1280 x 960, 3 threads and no thumbnails.
    dialog->Button3->click();
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(dialog->Button3->isEnabled());
    EXPECT_EQ(stored(u"Screenshot", u"ScrSize"), u"4"_s);

    // These three changes, the free choice, height 333 and 4 threads, come after the Apply and
    // must all be undone.
    dialog->RadioButton6->click();
    type(dialog->Edit3, u"333"_s);
    dialog->UpDown1->stepUp();
    dialog->Button2->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(writes, 1) << "Cancel writes nothing";
    EXPECT_EQ(settings.scrSize, 4);
    EXPECT_EQ(QSize(settings.scrWidth, settings.scrHeight), QSize(1280, 960));
    EXPECT_EQ(settings.threadCount, 3);
    // This stays false because it was changed before the Apply, not after it.
    EXPECT_FALSE(settings.createThumb);
    // The controls are set back too, not just the settings, so the same dialog could be shown
    // again.
    EXPECT_TRUE(dialog->RadioButton4->isChecked());
    EXPECT_EQ(dialog->Edit1->text(), u"3"_s);
    EXPECT_FALSE(dialog->Button3->isEnabled());
}

TEST_F(OptionsDialogTest, CancelKeepsAStoredPasswordThatCouldNotBeOpened) {
    // The file holds a password protected with a key this user no longer has.
    const SecretStore lostKey(folder.file(u"lost/secret.key"_s));
    IniFile ini;
    ini.setValue(u"Proxy", u"ProxyPassw", lostKey.protect(u"hunter2"_s));
    ASSERT_TRUE(ini.save(iniPath));
    // Read with the fixture's own key, the password cannot be opened, and the settings mark it as
    // unreadable instead of failing.
    settings = ReadSettings(iniPath, screen, secrets);
    ASSERT_TRUE(settings.proxyPasswUnreadable);
    // A full copy, taken before the dialog can touch the settings, to compare with after Cancel.
    const Settings before = settings;

    auto dialog = open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->PageControl1->setCurrentIndex(2);
    dialog->CheckBox1->click();
    type(dialog->Edit11, u"typed"_s);
    QTest::keyClick(dialog->Edit11, Qt::Key_Tab); // leaves the box: the password is taken
    // A newly typed password replaces the unreadable one, so the mark is dropped until Cancel
    // brings it back.
    EXPECT_FALSE(settings.proxyPasswUnreadable);
    dialog->Button2->click();
    EXPECT_EQ(settings, before);

    // The settings written later (at the program's end) still hold the stored password.
    WriteProgramSettings(iniPath, settings, secrets);
    // Only the lost key can open this text, so success here proves that the old protected password
    // is still the one in the file.
    EXPECT_EQ(lostKey.reveal(stored(u"Proxy", u"ProxyPassw").value_or(QString())), u"hunter2"_s);
}

// The third way out: unlike Cancel it does not undo the change, and unlike OK it does not write
// it.
TEST_F(OptionsDialogTest, TheCloseBoxKeepsTheChangesInMemoryUnwritten) {
    auto dialog = open();
    dialog->RadioButton3->click();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings.scrSize, 3);
    EXPECT_EQ(writes, 0);
}

TEST_F(OptionsDialogTest, OkWritesEvenWithNothingChangedAndThePasswordOnlyProtected) {
    auto dialog = open();
    // OK writes without comparing first, so the file gets the default values, such as the 3
    // threads.
    dialog->Button1->click();
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored(u"Update", u"ThreadCount"), u"3"_s);

    // The new dialog is built before the assignment destroys the old one; both work on the same
    // settings.
    dialog = open();
    dialog->CheckBox1->click();
    dialog->Edit10->setText(u"me"_s);
    // Outer spaces are trimmed and inner ones kept. The = and ; have a meaning in ini files and
    // must survive the trip through the file.
    dialog->Edit11->setText(u" pa ss=w;rd "_s);
    // click() does not move the focus, and no box was left before it, so OK has to collect the
    // texts of the boxes itself.
    dialog->Button1->click();
    EXPECT_EQ(settings.proxyPassw, u"pa ss=w;rd"_s);
    const QString kept = stored(u"Proxy", u"ProxyPassw").value_or(QString());
    EXPECT_TRUE(kept.startsWith(u"enc:"_s)) << kept.toStdString();
    // Searches the raw bytes of the file, so the password would be found under any key.
    EXPECT_FALSE(test::ReadAll(iniPath).contains("pa ss")) << "never in the clear";
    EXPECT_EQ(secrets.reveal(kept), u"pa ss=w;rd"_s);
    EXPECT_EQ(stored(u"Proxy", u"UseProxy"), u"1"_s);
    EXPECT_EQ(stored(u"Proxy", u"ProxyUser"), u"me"_s);
}

} // namespace
} // namespace lumora
