/*
 * Feeds command lines to ParseCommandLine and UsageText and checks the CliOptions or text that
 * comes back; no program is started and no data folder is touched. Each line goes through Args,
 * which makes the word list a shell would pass. A refused line is known by its error text, an
 * accepted one by an empty error and by the fields it filled. The cases also pin the values that
 * stand for an option not given.
 */
#include "cli/clioptions.h"

#include <gtest/gtest.h>

namespace lumora::cli {
namespace {

// Splits at spaces and drops empty pieces, so "" becomes an empty list and no word can hold a
// space itself. Quotes have no meaning here; an argument with a space needs a list built by hand.
QStringList Args(const char* line) {
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

TEST(CliOptions, BadCommandLinesNameTheirFault) {
    struct Case {
        const char* line;
        const char* fault;
    };
    // Each fault is a fragment of the message, so the wording around it may change freely. Limits
    // are tested just past their edge: 0 and 11 threads are refused, and shard 4/4 is refused
    // because the shard's number counts from 0.
    const Case cases[] = {
        {"", "no command"},
        {"frobnicate", "unknown command"},
        {"projects extra", "too many"},
        {"new", "too few"},
        {"add Title", "too few"},
        {"update P --threads 11", "--threads"},
        {"update P --threads two", "--threads"},
        {"check P --threads 0", "--threads"},
        {"review P --style fancy", "--style"},
        {"export P --format tiff --to /tmp/x", "--format"},
        {"export P --format png", "needs --format and --to"},
        {"check P --failed-only", "does not take --failed-only"},
        {"--description D add P http://a/", "does not take --description"},
        {"update P --failed-only --selected k", "only one of"},
        {"update P --not-ok --failed-only", "only one of"},
        {"update P --selected k --not-ok", "only one of"},
        {"check P --not-ok", "does not take --not-ok"},
        {"projects --bogus", "unknown option"},
        {"projects --data", "needs a value"},
        {"projects --wait=0", "--wait takes"},
        {"projects --wait=x", "--wait takes"},
        {"delete P", "give --yes"},
        {"urls P --csv --json", "only one of"},
        {"urls P --status broken", "--status takes"},
        {"export P --format png --to d --name url", "--name takes"},
        {"rename P", "too few"},
        {"remove P", "too few"},
        {"help nonsense", "unknown command"},
        {"check P --yes", "does not take --yes"},
        {"update P --shard 4/4", "--shard takes K/N"},
        {"update P --shard 1/0", "--shard takes K/N"},
        {"update P --shard -1/4", "--shard takes K/N"},
        {"update P --shard 1", "--shard takes K/N"},
        {"update P --shard 1/4/8", "--shard takes K/N"},
        {"update P --shard 01/4", "--shard takes K/N"},
        {"update P --shard 0/1000001", "--shard takes K/N"},
        {"update P --shard", "needs a value"},
        {"check P --shard 0/2", "does not take --shard"},
        {"merge P --shards 0", "--shards takes"},
        {"merge P --shards x", "--shards takes"},
        {"merge", "too few"},
        {"update P --shards 2", "does not take --shards"},
    };
    for (const Case& c : cases) {
        const CliOptions o = ParseCommandLine(Args(c.line));
        // The line and the whole message are printed on failure, since one loop serves the whole
        // table and the source position would not tell which case failed.
        EXPECT_TRUE(o.error.contains(QLatin1String(c.fault))) << c.line << " -> " << o.error.toStdString();
    }
}

// "/d" belongs to --data, so "update" is the first free word and becomes the command, and "My" its
// argument. --selected then gathers k1 and k2 and ends at --threads.
TEST(CliOptions, OptionsGoAnywhereAndSelectedTakesTheFollowingKeys) {
    const CliOptions o =
        ParseCommandLine(Args("--data /d update --json My --selected k1 k2 --threads=4 --wait"));
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    EXPECT_EQ(o.command, QStringLiteral("update"));
    EXPECT_EQ(o.arguments, QStringList{QStringLiteral("My")});
    EXPECT_EQ(o.selected, (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
    EXPECT_EQ(o.threads, 4);
    EXPECT_EQ(o.dataFolder, QStringLiteral("/d"));
    EXPECT_TRUE(o.json);
    // A bare --wait gives 0, --wait=30 gives 30, and no --wait gives -1. Since --wait=0 is refused
    // in the table above, 0 can only come from the bare form.
    EXPECT_EQ(o.waitSeconds, 0);
    EXPECT_EQ(ParseCommandLine(Args("--wait=30 projects")).waitSeconds, 30);
    EXPECT_EQ(ParseCommandLine(Args("projects")).waitSeconds, -1);
    EXPECT_TRUE(ParseCommandLine(Args("--version")).error.isEmpty());

    // A lone "-" is an argument, not an option. The "--" itself is dropped, and the word after it
    // is kept as an argument though it starts with dashes.
    const CliOptions add = ParseCommandLine(Args("add P - http://x/ -- --not-an-option"));
    EXPECT_TRUE(add.error.isEmpty()) << add.error.toStdString();
    EXPECT_EQ(add.arguments, (QStringList{QStringLiteral("P"), QStringLiteral("-"),
                                          QStringLiteral("http://x/"), QStringLiteral("--not-an-option")}));
}

TEST(CliOptions, ShardsAreReadAsTheyAreWritten) {
    CliOptions o = ParseCommandLine(Args("update P --shard 3/8 --threads 2"));
    ASSERT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    // Asserted, not just expected: the next line dereferences the optional, which must hold a
    // value by then.
    ASSERT_TRUE(o.shard.has_value());
    EXPECT_EQ(*o.shard, (Shard{3, 8}));
    o = ParseCommandLine(Args("update P --shard=0/1"));
    ASSERT_TRUE(o.shard.has_value());
    EXPECT_EQ(*o.shard, (Shard{0, 1}));
    o = ParseCommandLine(Args("merge P --shards 16"));
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    EXPECT_EQ(o.shardCount, 16);
    // No --shard leaves the optional empty, which stays distinct from 0/1, a shard that was asked
    // for.
    EXPECT_FALSE(ParseCommandLine(Args("update P")).shard.has_value());
}

TEST(CliOptions, HelpNeedsNothingElseAndEveryCommandHasItsText) {
    EXPECT_TRUE(ParseCommandLine(Args("--help")).help);
    // "update" without a project would be refused for too few arguments; with -h the request for
    // help still comes through.
    EXPECT_TRUE(ParseCommandLine(Args("update -h")).help);
    // This list is kept by hand, so a new command is covered once its name is added here.
    for (const char* command : {"projects", "new", "rename", "delete", "add", "import", "remove", "urls",
                                "update", "check", "review", "export", "help", "merge"}) {
        const QString text = UsageText(QString::fromLatin1(command));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: lumora ") + QLatin1String(command))) << command;
    }
    EXPECT_TRUE(UsageText({}).contains(QStringLiteral("Exit status")));
}

} // namespace
} // namespace lumora::cli
