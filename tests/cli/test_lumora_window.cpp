// What lumora leaves in a data folder is what the workbench shows.
#include "common/fixedtext.h"
#include "tests/cli/lumorarunner.h"
#include "tests/support/localwebserver.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/store/records.h"

#include <QAbstractItemModel>
#include <QDirIterator>
#include <QTreeView>

namespace lumora::test {
namespace {

// Runs the lumora program to create, fill, check and review one project, then opens a workbench
// window on the same data folder and compares what its panes hold with what the runs should have
// left. The link between the two halves is the fixture's folder and config, so the runs must
// finish before the window starts. The local server has to be up before the check, as it supplies
// two of the three results.
class LumoraThenWindow : public MainWindowTest {};

TEST_F(LumoraThenWindow, TheWorkbenchOpensWhatLumoraMade) {
    LocalWebServer server;
    server.addPage("/a.html", "<html><title>A</title></html>");
    server.addReply("/b.html", Reply{404, "gone"});
    ASSERT_TRUE(server.start());
    const LumoraRunner lumora(folder.path(), config.path());
    ASSERT_EQ(lumora.run({QStringLiteral("new"), QStringLiteral("From the shell")}).code, 0);
    // The "-" argument makes add read these lines from its input: one address answers 200, one
    // 404, and one points at port 1, where no server is expected.
    const QByteArray addresses = server.url(QStringLiteral("/a.html")).toEncoded() + '\n' +
                                 server.url(QStringLiteral("/b.html")).toEncoded() +
                                 "\nhttp://127.0.0.1:1/c\n";
    ASSERT_EQ(
        lumora.run({QStringLiteral("add"), QStringLiteral("From the shell"), QStringLiteral("-")}, addresses)
            .code,
        0);
    const LumoraRun checked = lumora.run(
        {QStringLiteral("check"), QStringLiteral("0"), QStringLiteral("--threads"), QStringLiteral("3")});
    // Status 1 is the expected result here, because two of the three addresses fail.
    EXPECT_EQ(checked.code, 1) << checked.err.toStdString();
    ASSERT_EQ(lumora.run({QStringLiteral("review"), QStringLiteral("0")}).code, 0);

    auto window = StartWindow();
    window->AppLoadedTimerTimer();
    // The streamed text is evaluated only on failure, so first() is never called on an empty list.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.first().text.toStdString();
    ASSERT_EQ(PaneOf<ProjectPane>(*window).catalogue().size(), 1);
    EXPECT_EQ(TrimValue(ReadProjectField(PaneOf<ProjectPane>(*window).catalogue()[0], ProjectField::Title)),
              "From the shell");
    ASSERT_EQ(PaneOf<WindowShared>(*window).project().row, 0);
    ASSERT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 3);
    // Keyed by address, so the checks don't depend on row order; an absent address gives an empty
    // value and fails them.
    QMap<QByteArray, QByteArray> httpOf;
    for (qsizetype row = 0; row < PaneOf<UrlPane>(*window).urlRows().size(); ++row)
        httpOf.insert(
            PaneOf<UrlPane>(*window).urlRows().cellText(row, UrlColumn::Url,
                                                        PaneOf<UrlPane>(*window).urlList()),
            TrimValue(PaneOf<UrlPane>(*window).urlRows().httpText(row, PaneOf<UrlPane>(*window).urlList())));
    EXPECT_EQ(httpOf.value(server.url(QStringLiteral("/a.html")).toEncoded()), "200 Ok");
    EXPECT_EQ(httpOf.value(server.url(QStringLiteral("/b.html")).toEncoded()), "404 Not Found");
    // Without an HTTP answer the status begins with 0; the wording after it is left open.
    EXPECT_TRUE(httpOf.value("http://127.0.0.1:1/c").startsWith("0"))
        << httpOf.value("http://127.0.0.1:1/c").constData();
    // Nothing was found damaged and put aside.
    QDirIterator files(folder.path(), {QStringLiteral("*.damaged-*")}, QDir::Files,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext());
}

} // namespace
} // namespace lumora::test
