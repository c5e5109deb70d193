// The real lumora and qzupdate on pages served on 127.0.0.1 that change between two updates.
#include "common/fixedtext.h"
#include "tests/cli/lumorarunner.h"
#include "tests/support/localwebserver.h"
#include "tests/support/tempfolder.h"
#include "workbench/history/historyindex.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

// The sentence has a paragraph of its own, so changing it gives one text line removed and one
// added while the heading and the last line stay.
QByteArray TextPage(const char* sentence) {
    return QByteArray("<html><head><title>Text</title></head><body><h1>News</h1><p>") + sentence +
           "</p><p>The last line stays.</p></body></html>";
}

// Only the box's background differs between two versions, so the page's text stays equal and just
// the 200 by 100 pixel box changes in the screenshot.
QByteArray ImagePage(const char* colour) {
    return QByteArray("<html><head><title>Image</title></head><body><p>A box.</p>"
                      "<div style=\"width:200px;height:100px;background:") +
           colour + "\"></div></body></html>";
}

const QByteArray kSamePage =
    "<html><head><title>Same</title></head><body><p>Nothing moves here.</p></body></html>";

qint64 BytesUnder(const QString& path) {
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

// Runs the program against a local server. SetUp() makes the project Watch with three URLs and no
// captures yet; a test updates, changes a page with set(), updates again, and then checks the
// program's output and the files in the project folder. The data and config folders are new for
// each test.
class HistoryProcess : public ::testing::Test {
protected:
    void SetUp() override {
        text->set(TextPage("The old sentence."));
        image->set(ImagePage("rgb(0,0,255)"));
        server.addChangingPage("/text.html", text);
        server.addChangingPage("/image.html", image);
        server.addPage("/same.html", kSamePage);
        ASSERT_TRUE(server.start());
        ASSERT_EQ(lumora({Arg("new"), Arg("Watch")}).code, 0);
        // One address on each line, handed to add as its input.
        const QByteArray list =
            address("/text.html") + '\n' + address("/image.html") + '\n' + address("/same.html");
        const LumoraRun added = lumora({Arg("add"), Arg("Watch"), Arg("-")}, list);
        ASSERT_EQ(added.code, 0) << added.err.toStdString();
        RecordList records;
        ASSERT_TRUE(LoadList(project() + QStringLiteral("/urls.dat"), records));
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests can index
        // keys without checking its size.
        ASSERT_EQ(records.size(), 3);
        // history() and the tests find a URL by its place in keys, so the records must stand in
        // the order in which the addresses were added: 0 text, 1 image, 2 same.
        for (const QByteArray& record : records)
            keys.append(QString::fromLatin1(TrimValue(ReadUrlField(record, UrlField::Key))));
    }
    LumoraRun lumora(const QStringList& args, const QByteArray& input = {}) const {
        return runner.run(args, input);
    }
    QByteArray address(const char* path) const { return server.url(QLatin1String(path)).toEncoded(); }
    // The first project created in an empty data folder gets the name 00000000.
    QString project() const { return data.file(QStringLiteral("Projects/00000000")); }
    QString history(int url) const { return project() + QStringLiteral("/History/") + keys[url]; }

    // An update whose JSON summary tells how many URLs changed.
    int update() const {
        const LumoraRun run =
            lumora({Arg("update"), Arg("Watch"), Arg("--threads"), Arg("3"), Arg("--json")});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        const QList<QJsonObject> lines = JsonLines(run.out);
        // Output without any JSON line gives -1, and so does a summary without the count, so
        // neither can pass for an update in which no URL changed.
        if (lines.isEmpty())
            return -1;
        EXPECT_EQ(lines.last().value(u"type").toString(), QStringLiteral("summary"));
        return lines.last().value(u"changed").toInt(-1);
    }
    QList<QJsonObject> json(const QStringList& args) const {
        const LumoraRun run = lumora(args);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return JsonLines(run.out);
    }

    LocalWebServer server;
    // Shared with the server, so set() in a test changes what the next update fetches without a
    // restart.
    std::shared_ptr<ChangingPage> text = std::make_shared<ChangingPage>();
    std::shared_ptr<ChangingPage> image = std::make_shared<ChangingPage>();
    TempFolder data;
    TempFolder config;
    // Members are built in the order declared: data and config must stand above runner, which is
    // made from their paths.
    LumoraRunner runner{data.path(), config.path()};
    QStringList keys; // text, image, same
};

TEST_F(HistoryProcess, ChangedPagesKeepTheirEarlierCaptureAndTheCommandsTellTheChange) {
    ASSERT_EQ(update(), 0) << "a first capture has nothing to compare with";
    EXPECT_FALSE(QFileInfo::exists(history(0)));
    EXPECT_TRUE(json({Arg("--json"), Arg("changes"), Arg("Watch")}).isEmpty());

    text->set(TextPage("The new sentence, and more."));
    image->set(ImagePage("rgb(255,128,0)"));
    ASSERT_EQ(update(), 2);
    EXPECT_FALSE(QFileInfo::exists(history(2))) << "the unchanged page adds nothing";

    const QList<QJsonObject> changes = json({Arg("--json"), Arg("changes"), Arg("Watch")});
    ASSERT_EQ(changes.size(), 2);
    // Gathered by key so that the test does not depend on the order of the lines.
    QHash<QString, QJsonObject> byKey;
    for (const QJsonObject& line : changes) {
        EXPECT_EQ(line.value(u"type").toString(), QStringLiteral("change"));
        EXPECT_EQ(line.value(u"project").toString(), QStringLiteral("00000000"));
        EXPECT_TRUE(QDateTime::fromString(line.value(u"captured").toString(), Qt::ISODate).isValid());
        byKey.insert(line.value(u"key").toString(), line);
    }
    // operator[] of a non-const QHash inserts an empty object for an unknown key, so both keys are
    // checked before their values are read.
    ASSERT_TRUE(byKey.contains(keys[0]) && byKey.contains(keys[1]));
    EXPECT_EQ(byKey[keys[0]].value(u"textAdded").toInt(), 1);
    EXPECT_EQ(byKey[keys[0]].value(u"textRemoved").toInt(), 1);
    EXPECT_EQ(byKey[keys[1]].value(u"textAdded").toInt(), 0);
    EXPECT_EQ(byKey[keys[1]].value(u"textRemoved").toInt(), 0);
    // The box has 20000 pixels, so a share below 0.2 needs a screenshot of more than 100000 pixels
    // in which little else has changed.
    const double boxShare = byKey[keys[1]].value(u"imageChange").toDouble();
    EXPECT_GT(boxShare, 0.0);
    EXPECT_LT(boxShare, 0.2);
    const QJsonArray regions = byKey[keys[1]].value(u"regions").toArray();
    ASSERT_EQ(regions.size(), 1);
    EXPECT_NEAR(regions[0].toObject().value(u"width").toInt(), 200, 2);
    EXPECT_NEAR(regions[0].toObject().value(u"height").toInt(), 100, 2);

    // The page of this update's changes: both URLs, their pictures, the region and the diff.
    const QByteArray page = ReadAll(project() + QStringLiteral("/changes.html"));
    EXPECT_TRUE(page.contains(address("/text.html"))) << page.toStdString();
    EXPECT_TRUE(page.contains(address("/image.html")));
    EXPECT_FALSE(page.contains(address("/same.html")));
    EXPECT_FALSE(page.contains("No page changed"));
    EXPECT_GE(page.count("class=\"region\""), 1);
    EXPECT_TRUE(page.contains("<span class=\"del\">-The old sentence.</span>")) << page.toStdString();
    EXPECT_TRUE(page.contains("<span class=\"add\">+The new sentence, and more.</span>"));
    // The sources are relative to the project folder, where changes.html lies: the newer
    // screenshot under Screenshot, the earlier one under the URL's history.
    EXPECT_TRUE(page.contains(QByteArray("src=\"Screenshot/" + keys[1].toLatin1() + ".png\"")));
    EXPECT_TRUE(page.contains(QByteArray("src=\"History/" + keys[1].toLatin1() + "/")));

    // The kept capture: its folder, files and values, and the history's view of it.
    HistoryIndex index;
    ASSERT_EQ(ReadHistoryIndex(history(0), index), IndexRead::Read);
    ASSERT_EQ(index.captures.size(), 1);
    const QString kept = history(0) + u'/' + index.captures[0].folder;
    EXPECT_TRUE(ReadAll(kept + QStringLiteral("/data.txt")).contains("The old sentence."));
    EXPECT_FALSE(QImage(kept + QStringLiteral("/screenshot.png")).isNull());
    EXPECT_EQ(index.captures[0].title, "Text");
    EXPECT_EQ(index.captures[0].status, "200");
    const QList<QJsonObject> captures =
        json({Arg("history"), Arg("Watch"), QString::fromLatin1(address("/text.html")), Arg("--json")});
    // The current capture comes first, then the kept one. An entry carries the change from the
    // capture before it, so the counts of the second update stand at the current one.
    ASSERT_EQ(captures.size(), 2);
    EXPECT_TRUE(captures[0].value(u"current").toBool());
    EXPECT_EQ(captures[0].value(u"textAdded").toInt(), 1);
    // A number in this output, though the index holds the status as text; toInt() would give 0 for
    // a JSON string.
    EXPECT_EQ(captures[0].value(u"status").toInt(), 200);
    EXPECT_FALSE(captures[1].value(u"current").toBool());
    EXPECT_EQ(captures[1].value(u"folder").toString(), index.captures[0].folder);
    // isNull() is false for a missing member, so the key must be there with the value null. A 0
    // would claim a comparison that found no added line.
    EXPECT_TRUE(captures[1].value(u"textAdded").isNull()) << "nothing older to compare with";

    // The text diff and the newer screenshot with its changed region outlined.
    const QString outlined = data.file(QStringLiteral("box.png"));
    LumoraRun diff = lumora({Arg("diff"), Arg("Watch"), keys[1], Arg("--image"), outlined});
    EXPECT_EQ(diff.code, 0) << diff.err.toStdString();
    // The image page has the same text in both captures, so the text diff is empty and the change
    // shows only in the picture.
    EXPECT_TRUE(diff.out.isEmpty()) << diff.out.toStdString();
    const QImage picture(outlined);
    ASSERT_FALSE(picture.isNull());
    const QJsonObject box = regions[0].toObject();
    // One pixel in from the region's left edge and 40 down lies on the outline, well away from the
    // corners of a region about 100 high. The outline's red differs from the box's orange, so the
    // pixel cannot be the box itself.
    EXPECT_EQ(picture.pixelColor(box.value(u"x").toInt() + 1, box.value(u"y").toInt() + 40),
              QColor(220, 0, 0));
    diff = lumora({Arg("diff"), Arg("Watch"), keys[0]});
    EXPECT_EQ(diff.code, 0) << diff.err.toStdString();
    EXPECT_TRUE(diff.out.startsWith(QByteArray("--- ").append(keys[0].toLatin1()))) << diff.out.toStdString();
    // The leading line break makes sure that the sign stands at the start of a line.
    EXPECT_TRUE(diff.out.contains("\n-The old sentence.")) << diff.out.toStdString();
    EXPECT_TRUE(diff.out.contains("\n+The new sentence, and more.")) << diff.out.toStdString();
    EXPECT_EQ(lumora({Arg("diff"), Arg("Watch"), keys[2]}).code, 2) << "no earlier capture";

    // Nothing changes: no URL changed, no byte added to the history.
    const qint64 before = BytesUnder(project() + QStringLiteral("/History/") + keys[0]) +
                          BytesUnder(project() + QStringLiteral("/History/") + keys[1]);
    ASSERT_EQ(update(), 0);
    // Without --since the command tells of the last update only, so an update without changes
    // empties its answer, though the histories still hold the earlier captures.
    EXPECT_TRUE(json({Arg("--json"), Arg("changes"), Arg("Watch")}).isEmpty());
    EXPECT_TRUE(ReadAll(project() + QStringLiteral("/changes.html")).contains("<p>No page changed</p>"));
    EXPECT_EQ(BytesUnder(project() + QStringLiteral("/History/") + keys[0]) +
                  BytesUnder(project() + QStringLiteral("/History/") + keys[1]),
              before);
    // What changed since the first update is still there to ask for.
    const QList<QJsonObject> since =
        json({Arg("changes"), Arg("Watch"), Arg("--since"), Arg("2000-01-01T00:00:00+00:00"), Arg("--json")});
    // The start time lies before both changes. It is written with +00:00 here and with Z below,
    // and both forms must be accepted.
    EXPECT_EQ(since.size(), 2);
    const LumoraRun textOut =
        lumora({Arg("changes"), Arg("Watch"), Arg("--since"), Arg("2000-01-01T00:00:00Z")});
    // The text output has one line for each changed URL and no heading, so counting line breaks
    // counts the changes.
    EXPECT_EQ(textOut.out.count('\n'), 2) << textOut.out.toStdString();

    // A URL removed from the project takes its history with it; the other keeps its own.
    const LumoraRun removed = lumora({Arg("remove"), Arg("Watch"), keys[0]});
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(history(0)));
    EXPECT_TRUE(QFileInfo::exists(history(1)));
    EXPECT_EQ(json({Arg("changes"), Arg("Watch"), Arg("--since"), Arg("2000-01-01T00:00:00Z"), Arg("--json")})
                  .size(),
              1);
}

// A damaged index of a URL is renamed aside by whatever reads it first, and that one tells it:
// lumora changes --since as well as the history and the update.
TEST_F(HistoryProcess, ADamagedIndexReadByChangesSinceIsToldAndRenamedAside) {
    // The first update gives the page a capture, and the second moves it into the history and so
    // creates the index.
    ASSERT_EQ(update(), 0);
    text->set(TextPage("The new sentence."));
    ASSERT_EQ(update(), 1);
    const QString index = history(0) + QStringLiteral("/index.json");
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not an index");
    file.close();

    const LumoraRun run = lumora({Arg("changes"), Arg("Watch"), Arg("--since"), Arg("2000-01-01T00:00:00Z")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The only kept capture was listed in the damaged index, so no change is left to print. The
    // notice goes to the error output, which leaves the normal output to results, and the status
    // stays 0.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QByteArray(index.toUtf8() + ".damaged"))) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(index + QStringLiteral(".damaged")));
    EXPECT_EQ(ReadAll(index + QStringLiteral(".damaged")), "{ not an index");
}

// changes.html is a file of the update like the review pages: one that cannot be written is told
// and the update ends with status 1, its captures saved.
TEST_F(HistoryProcess, AChangesPageThatCannotBeWrittenFailsTheUpdate) {
    // A folder with something in it takes the name changes.html, so no file can be opened or put
    // in its place.
    ASSERT_TRUE(QDir().mkpath(project() + QStringLiteral("/changes.html/in the way")));
    // Called directly, since update() expects status 0 and reads a JSON summary.
    const LumoraRun run = lumora({Arg("update"), Arg("Watch"), Arg("--threads"), Arg("3")});
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("changes.html could not be written")) << run.err.toStdString();
    // The failed page must not count against the URLs: all three are still reported as done.
    EXPECT_TRUE(run.out.contains("3 of 3 URLs done, 0 failed")) << run.out.toStdString();
}

} // namespace
} // namespace lumora::test
