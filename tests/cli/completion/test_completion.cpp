// The completion of lumora in bash and zsh for a table of command lines, against data folders
// whose projects the real lumora made.
#include "tests/cli/completion/completionrunner.h"
#include "tests/cli/lumorarunner.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

// Kept in alphabetical order, because the runners return their results sorted and the lists are
// compared element by element. A new command goes in at its sorted place.
const QStringList kCommands = {u"add"_s,    u"changes"_s, u"check"_s,  u"delete"_s, u"diff"_s, u"export"_s,
                               u"help"_s,   u"history"_s, u"import"_s, u"merge"_s,  u"new"_s,  u"projects"_s,
                               u"remove"_s, u"rename"_s,  u"review"_s, u"update"_s, u"urls"_s};
// What both shells must offer at any position where an option can stand. The rows below add to it
// what only one position takes, such as --version before a command or --shard after update.
const QStringList kAnywhereOptions = {u"--data"_s,  u"--help"_s, u"--json"_s,
                                      u"--quiet"_s, u"--wait"_s, u"--wait="_s};

// Takes the list by value, so the shared constant stays as it is. Sorting again puts an added
// option where the runners return it: --version lands between --quiet and --wait.
QStringList With(QStringList list, const QStringList& more) {
    list += more;
    list.sort();
    list.removeDuplicates();
    return list;
}

// Each test gets a fresh folder with two data folders in it, so a completion that reads titles
// from the wrong one shows up as a wrong list.
class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        const test::LumoraRunner runner(data, folder.file(u"config"_s));
        for (const QString& title : {u"My Project"_s, u"Other"_s, u"Bob's list"_s})
            ASSERT_EQ(runner.run({u"new"_s, title}).code, 0) << title.toStdString();
        // A title found only here proves that the completion follows --data on the line.
        const test::LumoraRunner elsewhere(otherData, folder.file(u"config"_s));
        ASSERT_EQ(elsewhere.run({u"new"_s, u"Elsewhere"_s}).code, 0);
    }

    // Must stay above the two paths, since members are initialised in the order of declaration and
    // both paths are made from it.
    test::TempFolder folder;
    QString data = folder.file(u"data"_s);
    QString otherData = folder.file(u"other data"_s);
};

TEST_F(Completion, OffersCommandsOptionsValuesAndProjectTitles) {
    const QString D = data;
    const struct {
        const char* what;
        QStringList words;
        QStringList bash;
        QStringList zsh;
    } cases[] = {
        {"every command", {u"lumora"_s, u""_s}, kCommands, kCommands},
        {"commands that begin so",
         {u"lumora"_s, u"--data"_s, D, u"re"_s},
         {u"remove"_s, u"rename"_s, u"review"_s},
         {u"remove"_s, u"rename"_s, u"review"_s}},
        {"the titles, quoted for the command line by the shell's rules",
         {u"lumora"_s, u"--data"_s, D, u"update"_s, u""_s},
         {u"Bob\\'s\\ list"_s, u"My\\ Project"_s, u"Other"_s},
         {u"Bob's list"_s, u"My Project"_s, u"Other"_s}},
        {"a title with a space typed up to a backslash",
         {u"lumora"_s, u"--data"_s, D, u"check"_s, u"My\\ P"_s},
         {u"My\\ Project"_s},
         {u"My Project"_s}},
        {"a title after an opening quote",
         {u"lumora"_s, u"--data"_s, D, u"review"_s, u"\"My"_s},
         {u"My Project"_s},
         {}},
        {"the titles of the data folder the line names",
         {u"lumora"_s, u"--data"_s, otherData, u"export"_s, u""_s},
         {u"Elsewhere"_s},
         {u"Elsewhere"_s}},
        {"no second project", {u"lumora"_s, u"--data"_s, D, u"rename"_s, u"Other"_s, u""_s}, {}, {}},
        {"help names commands", {u"lumora"_s, u"help"_s, u"up"_s}, {u"update"_s}, {u"update"_s}},
        {"the options before a command",
         {u"lumora"_s, u"--"_s},
         With(kAnywhereOptions, {u"--version"_s}),
         With(kAnywhereOptions, {u"--version"_s})},
        {"update's options",
         {u"lumora"_s, u"update"_s, u"Other"_s, u"--"_s},
         With(kAnywhereOptions,
              {u"--threads"_s, u"--failed-only"_s, u"--not-ok"_s, u"--selected"_s, u"--shard"_s}),
         With(kAnywhereOptions,
              {u"--threads"_s, u"--failed-only"_s, u"--not-ok"_s, u"--selected"_s, u"--shard"_s})},
        {"delete's option", {u"lumora"_s, u"delete"_s, u"Other"_s, u"--y"_s}, {u"--yes"_s}, {u"--yes"_s}},
        {"merge's option",
         {u"lumora"_s, u"merge"_s, u"Other"_s, u"--sh"_s},
         {u"--shards"_s},
         {u"--shards"_s}},
        {"a shard count is no title",
         {u"lumora"_s, u"--data"_s, D, u"merge"_s, u"--shards"_s, u""_s},
         {},
         {}},
        {"the image formats",
         {u"lumora"_s, u"export"_s, u"Other"_s, u"--format"_s, u""_s},
         {u"bmp"_s, u"emf"_s, u"gif"_s, u"jpg"_s, u"png"_s},
         {u"bmp"_s, u"emf"_s, u"gif"_s, u"jpg"_s, u"png"_s}},
        {"the file names",
         {u"lumora"_s, u"export"_s, u"Other"_s, u"--name"_s, u""_s},
         {u"key"_s, u"title"_s},
         {u"key"_s, u"title"_s}},
        {"the outcomes",
         {u"lumora"_s, u"urls"_s, u"Other"_s, u"--status"_s, u"e"_s},
         {u"errors"_s},
         {u"errors"_s}},
        {"the review styles",
         {u"lumora"_s, u"review"_s, u"Other"_s, u"--style"_s, u"g"_s},
         {u"gallery"_s, u"granite"_s},
         {u"gallery"_s, u"granite"_s}},
        {"thread counts",
         {u"lumora"_s, u"check"_s, u"Other"_s, u"--threads"_s, u"1"_s},
         {u"1"_s, u"10"_s},
         {u"1"_s, u"10"_s}},
        {"a time is not guessed", {u"lumora"_s, u"diff"_s, u"Other"_s, u"KEY"_s, u"--to"_s, u""_s}, {}, {}},
        {"a project after an option that takes a value",
         {u"lumora"_s, u"--data"_s, D, u"check"_s, u"--threads"_s, u"3"_s, u"O"_s},
         {u"Other"_s},
         {u"Other"_s}},
    };
    // The checks are EXPECT, so one failing row does not hide the rows after it, and the trace
    // names the row in the message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::BashCompletions(c.words), c.bash) << c.words.join(u' ').toStdString();
        // Looks at the last word alone, the one being completed. The empty zsh list in the row
        // with the opening quote is therefore a filler that is not compared.
        if (c.words.last().startsWith(u'"'))
            continue; // zsh takes the quote off itself before the function sees the word
        EXPECT_EQ(test::ZshCompletions(c.words), c.zsh) << c.words.join(u' ').toStdString();
    }
}

// In either shell only the value is offered, jpg and not --format=jpg.
TEST_F(Completion, ValuesAfterAnEqualsSign) {
    // bash hands "--format=j" over as three words; zsh as one.
    EXPECT_EQ(test::BashCompletions({u"lumora"_s, u"export"_s, u"Other"_s, u"--format"_s, u"="_s, u"j"_s}),
              QStringList{u"jpg"_s});
    EXPECT_EQ(test::ZshCompletions({u"lumora"_s, u"export"_s, u"Other"_s, u"--format=j"_s}),
              QStringList{u"jpg"_s});
    // Here the option with the equals sign comes earlier on the line: its value must still be
    // found, as a word of its own in bash and inside the word in zsh, for the title Other to be
    // offered.
    EXPECT_EQ(test::BashCompletions({u"lumora"_s, u"--data"_s, u"="_s, data, u"update"_s, u"O"_s}),
              QStringList{u"Other"_s});
    EXPECT_EQ(test::ZshCompletions({u"lumora"_s, u"--data="_s + data, u"update"_s, u"O"_s}),
              QStringList{u"Other"_s});
}

TEST_F(Completion, FoldersAndFilesWhereTheyAreNamed) {
    // Makes both the folder exports and a file in it, the sole matches for /ex and /exports/k
    // below.
    folder.write(u"exports/keep"_s, "x");
    const QString start = folder.path() + u"/ex"_s;
    EXPECT_EQ(test::BashCompletions({u"lumora"_s, u"export"_s, u"Other"_s, u"--to"_s, start}),
              QStringList{folder.path() + u"/exports"_s});
    // The folder made in SetUp has a space in its name, and the path is expected plain, without
    // the backslash that a title gets.
    EXPECT_EQ(test::BashCompletions({u"lumora"_s, u"--data"_s, folder.path() + u"/oth"_s}),
              QStringList{otherData});
    EXPECT_EQ(test::BashCompletions(
                  {u"lumora"_s, u"--data"_s, data, u"import"_s, u"Other"_s, folder.path() + u"/exports/k"_s}),
              QStringList{folder.path() + u"/exports/keep"_s});
    EXPECT_EQ(test::ZshCompletions({u"lumora"_s, u"--data"_s, u""_s}), QStringList{u"<directories>"_s});
    EXPECT_EQ(test::ZshCompletions({u"lumora"_s, u"--data"_s, data, u"import"_s, u"Other"_s, u""_s}),
              QStringList{u"<files>"_s});
    EXPECT_EQ(test::ZshCompletions({u"lumora"_s, u"diff"_s, u"Other"_s, u"KEY"_s, u"--image"_s, u""_s}),
              QStringList{u"<files>"_s});
}

} // namespace
} // namespace lumora
