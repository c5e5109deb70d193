/*
 * Takes the Options dialog through its History page twice: first the limits are changed and
 * accepted, which writes the settings file once, then a change is cancelled. The dialog works on
 * the caller's Settings object, so an edit shows there at once and cancelling has to restore the
 * old value.
 */
#include "common/usermessages.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempfolder.h"
#include "workbench/dialogs/optionsdialog.h"
#include "workbench/store/inifile.h"
#include "workbench/store/secretstore.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// The Options dialog's History page: shown from the settings, applied and cancelled with the rest.
TEST(HistoryOptionsPage, ShowsAppliesAndCancelsTheHistoryLimits) {
    test::TempFolder folder;
    const QString iniPath = folder.file(QStringLiteral("kvt.ini"));
    const SecretStore secrets(folder.file(QStringLiteral("config/secret.key")));
    Settings settings;
    settings.historyCaptures = 4;
    RecordedMessages messages;
    int writes = 0;
    const auto write = [&](const Settings& written) {
        ++writes;
        WriteProgramSettings(iniPath, written, secrets);
    };
    {
        TForm2 dialog(settings, write, messages, [] { return QSize(1280, 1024); });
        dialog.show();
        ASSERT_EQ(dialog.PageControl1->tabText(3), QStringLiteral("History"));
        EXPECT_EQ(dialog.HistoryCaptures->value(), 4);
        // The default, as the test sets no project limit of its own.
        EXPECT_EQ(dialog.HistoryMiB->value(), 1024);
        EXPECT_FALSE(dialog.Button3->isEnabled());
        dialog.HistoryCaptures->setValue(0);
        // Zero shows as a word in the spin box but is saved as the digit 0, as the file shows
        // below.
        EXPECT_EQ(dialog.HistoryCaptures->text(), QStringLiteral("None"));
        dialog.HistoryMiB->setValue(200);
        EXPECT_TRUE(dialog.Button3->isEnabled()) << "a changed limit can be applied";
        dialog.PageControl1->setCurrentIndex(3);
        test::SaveScreenshot(dialog, QStringLiteral("options-history.png"));
        dialog.Button1->click();
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(IniFile::Load(iniPath).value(u"History", u"Captures"), QStringLiteral("0"));
    EXPECT_EQ(IniFile::Load(iniPath).value(u"History", u"ProjectMiB"), QStringLiteral("200"));

    // Cancel takes a change back.
    TForm2 dialog(settings, write, messages, [] { return QSize(1280, 1024); });
    dialog.show();
    dialog.HistoryCaptures->setValue(7);
    // The edit is in settings before any button is pressed. Button2 then puts back 0, the value
    // accepted in the first dialog, and writes nothing.
    EXPECT_EQ(settings.historyCaptures, 7);
    dialog.Button2->click();
    EXPECT_EQ(settings.historyCaptures, 0);
    EXPECT_EQ(writes, 1);
}

} // namespace
} // namespace lumora
