/*
 * Runs the Options and Check for Updates commands of the main window and follows their effect into
 * the settings in memory, the ini file and the recorded messages. A command opens its dialog, and
 * the handler placed in answerDialog beforehand works the dialog's controls while it is open; the
 * checks after the command see the finished result. The ini file has to be written before
 * StartWindow, as the settings are read at start. The update test also runs a local web server
 * that plays the release site.
 */
#include "browser/browsercontrol.h"
#include "tests/support/localwebserver.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/optionsdialog.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/secretstore.h"
#include "workbench/versioncheck/latestreleases.h"
#include "workbench/versioncheck/versionlist.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace lumora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// "Screen Size" is the size of the screen the window is on, both when the settings are read at
// start and when it is chosen in Options; the stored size of another screen is not taken.
TEST_F(MainWindowTest, ScreenSizeIsTheWindowsScreenAtStartAndInOptions) {
    folder.write(u"kvt.ini"_s, "[Screenshot]\nScrSize=5\nScrWidth=1500\nScrHeight=1000\n");
    auto window = StartWindow();
    const QSize screen = screenSize();
    // If the test screen had just this size, a stored size wrongly taken over could not be told
    // from the measured one.
    ASSERT_NE(screen, QSize(1500, 1000));
    EXPECT_EQ(QSize(window->settings().scrWidth, window->settings().scrHeight), screen);

    // 800 x 600 first, then "Screen Size" chosen again.
    for (const auto& [choice, size] : {std::pair{2, QSize(800, 600)}, std::pair{5, screen}}) {
        // The settings already hold the screen's size after the start, so choice 5 proves
        // something only once choice 2 has changed it to 800 x 600. The binding is copied under
        // its own name because a lambda cannot capture a structured binding directly before C++20.
        answerDialog = [&, choice = choice](QDialog& dialog) {
            auto& options = dynamic_cast<TForm2&>(dialog);
            (choice == 2 ? options.RadioButton2 : options.RadioButton5)->click();
            options.Button1->click();
        };
        PaneOf<MainMenus>(*window).menuActions().Options1->trigger();
        EXPECT_EQ(window->settings().scrSize, choice);
        EXPECT_EQ(QSize(window->settings().scrWidth, window->settings().scrHeight), size);
    }
}

TEST_F(MainWindowTest, OptionsWritesTheSettingsWithThePasswordProtected) {
    folder.write(u"kvt.ini"_s, "[Proxy]\nProxyUser=old\nProxyPassw=plain-old\n");
    auto window = StartWindow();
    EXPECT_EQ(window->settings().proxyPassw, u"plain-old"_s) << "a plain password of an older file is read";
    int shown = 0;
    answerDialog = [&](QDialog& dialog) {
        ++shown;
        auto* options = dynamic_cast<TForm2*>(&dialog);
        // A failed ASSERT leaves just this handler, not the test; the checks after the command
        // still run.
        ASSERT_NE(options, nullptr);
        // A second dialog would call this handler again, and shown would then be 2 instead of 1.
        PaneOf<MainMenus>(*window).Options1Click(); // already open: nothing happens
        EXPECT_EQ(options->Edit11->text(), u"plain-old"_s);
        options->Button1->click();
    };
    PaneOf<MainMenus>(*window).toolButtons().Options->click();
    EXPECT_EQ(shown, 1);
    QString ini = readIni();
    // The password was not touched in the dialog: Ok alone turns the plain value of the older file
    // into a protected one.
    EXPECT_TRUE(ini.contains(u"ProxyPassw=enc:"_s)) << ini.toStdString();
    EXPECT_FALSE(ini.contains(u"plain-old"_s)) << "stored protected after Ok";

    answerDialog = [&](QDialog& dialog) {
        ++shown;
        auto& options = dynamic_cast<TForm2&>(dialog);
        // The third choice is expected as ScrSize=3 in the ini and as a width of 1024 in the
        // settings.
        options.RadioButton3->click();
        options.UpDown1->setValue(10);
        options.CheckBox1->click();
        options.Edit11->setText(u"hunter2"_s);
        options.Button1->click();
    };
    PaneOf<MainMenus>(*window).menuActions().Options1->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(window->settings().scrWidth, 1024);
    EXPECT_EQ(window->settings().threadCount, 10);
    EXPECT_TRUE(window->settings().useProxy);
    // The settings in memory keep the password readable for use; the protected form is for the
    // file.
    EXPECT_EQ(window->settings().proxyPassw, u"hunter2"_s);
    ini = readIni();
    EXPECT_TRUE(ini.contains(u"ScrSize=3"_s));
    EXPECT_TRUE(ini.contains(u"ThreadCount=10"_s));
    EXPECT_TRUE(ini.contains(u"UseProxy=1"_s));
    EXPECT_FALSE(ini.contains(u"hunter2"_s));
    EXPECT_FALSE(ini.contains(u"[Window]"_s)) << "Options writes the program settings only";

    // Closing writes the settings again, together with the window's values, so the file is
    // searched for the password a second time.
    window->close();
    EXPECT_FALSE(readIni().contains(u"hunter2"_s));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(MainWindowTest, AKeyFileOthersMayReadIsRefusedAndTheUserIsTold) {
    const QString keyFile = config.file(u"secret.key"_s);
    // Comes before the change of permissions, which needs an existing key file. The value is truly
    // protected with this key, so the refusal below can come from the permissions alone.
    const QString protectedValue = SecretStore(keyFile).protect(u"hunter2"_s);
    ASSERT_TRUE(protectedValue.startsWith(u"enc:"_s));
    // Read and write for the owner make 6, read for the group 4 and read for others 4: the 644
    // named in the message.
    ASSERT_TRUE(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther));
    folder.write(u"kvt.ini"_s, "[Proxy]\nProxyPassw=" + protectedValue.toLatin1() + "\n");
    // Shared by the error at start and the one after Ok; the final full stop is left out here and
    // added where the text is used.
    const QString refused = u"The key file "_s + keyFile +
                            u" may be used by other users (permissions 644), so it is not used. Let only its "
                            u"owner read and write it (chmod 600)"_s;

    auto window = StartWindow();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].text, u"The proxy password cannot be read.\n"_s + refused + u"."_s);
    // The password stays empty; the unread "enc:" text must not be taken for the password itself.
    EXPECT_TRUE(window->settings().proxyPassw.isEmpty());

    // A new password cannot be protected with that key either: it is not stored, and Ok says so.
    messages.shown.clear();
    answerDialog = [&](QDialog& dialog) {
        auto& options = dynamic_cast<TForm2&>(dialog);
        options.CheckBox1->click();
        options.Edit11->setText(u"new secret"_s);
        options.Button1->click();
    };
    PaneOf<MainMenus>(*window).menuActions().Options1->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(
        u"the proxy password is not stored, as it cannot be protected. "_s + refused + u"."_s))
        << messages.shown[0].text.toStdString();
    const QString ini = readIni();
    EXPECT_TRUE(ini.contains(u"UseProxy=1"_s)) << "the rest is stored";
    EXPECT_FALSE(ini.contains(u"new secret"_s));
    // Were the old value left in the file, a password the user has just replaced would come back
    // once the key could be used again.
    EXPECT_FALSE(ini.contains(protectedValue)) << "no older password stays in place of the new one";
}

TEST_F(MainWindowTest, CheckForUpdatesAsksTheReleaseSiteOfTheSettings) {
    LocalWebServer site;
    QByteArray list;
    // Encodes a signature record and one version record; the test expects the check to end in
    // Result::Latest with this list.
    ASSERT_TRUE(EncodeList({kVersionListSignature, "000040021.3   190 "}, list));
    site.addPage("/files/verdatae.dat", list, "application/octet-stream");
    site.addPage("/products/updates/index.html",
                 "<a id='news' href='/news.html'>news</a> <a id='zip' href='/files/lumora-1.4.zip'>zip</a>");
    site.addPage("/files/lumora-1.4.zip", "PK zip", "application/zip");
    ASSERT_TRUE(site.start());
    // Written after the server has started, since it carries the server's address.
    folder.write(u"kvt.ini"_s, "[Program]\nReleaseSite=" + site.url(QString()).toEncoded() + "\n");
    auto window = StartWindow();

    int shown = 0;
    QList<FileRequest> asked;
    answerDialog = [&](QDialog& dialog) {
        ++shown;
        auto& check = dynamic_cast<TForm20&>(dialog);
        PaneOf<MainMenus>(*window).CheckforUpdates1Click(); // already open: nothing happens
        // The dialog opens before the answer is there, so the handler polls until the result
        // leaves Checking.
        QTRY_VERIFY_WITH_TIMEOUT(check.result() != TForm20::Result::Checking, 20000);
        EXPECT_EQ(check.result(), TForm20::Result::Latest);
        // Both conditions are needed: a view that has not begun to load the updates page is not
        // loading either.
        QTRY_VERIFY_WITH_TIMEOUT(!check.WBU->isLoading() && check.WBU->address() == check.updatesPage(),
                                 20000);
        // An ordinary link has to reach the desktop's browser, which is recorded in launched.
        check.WBU->evaluate(u"document.getElementById('news').click()"_s, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 1, 10000);
        // A file of the page: the desktop's save dialog asks where it goes.
        answerFileDialog = [&](const FileRequest& request) {
            asked.append(request);
            return FileChoice{{dataFile(u"chosen.zip"_s)}, request.filters};
        };
        check.WBU->evaluate(u"document.getElementById('zip').click()"_s, 5000);
        // Waits for the content and not for the file's existence, as a file can exist before it is
        // completely written.
        QTRY_VERIFY_WITH_TIMEOUT(ReadAll(dataFile(u"chosen.zip"_s)) == "PK zip", 10000);
        check.close();
    };
    PaneOf<MainMenus>(*window).menuActions().CheckforUpdates1->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"You are using the latest version of Varnel Lumora!   "_s);
    // value(0) gives an empty pair for an empty list, so a launch that did not happen fails the
    // comparison instead of breaking the run.
    EXPECT_EQ(launched.value(0), qMakePair(u"/usr/bin/test-browser"_s, site.url(u"/news.html"_s).toString()));
    EXPECT_FALSE(QFile::exists(dataFile(u"versions.dat"_s)));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].mode, FileRequest::Mode::Save);
    EXPECT_EQ(asked[0].caption, u"Save As..."_s);
    // The name offered for saving is the last part of the link's path.
    EXPECT_EQ(asked[0].fileName, u"lumora-1.4.zip"_s);
}

} // namespace
} // namespace lumora::test
