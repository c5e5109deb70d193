/*
 * Checks the command line parser on the history commands: which options each takes, how many
 * arguments it needs, and that times are in ISO 8601 form. A case pairs one command line with a
 * fragment of the expected error, so the wording around the fragment is free to change.
 */
#include "cli/clioptions.h"

#include <gtest/gtest.h>

namespace lumora::cli {
namespace {

// Splits at spaces without regard to quotes, so a case cannot hold an argument with a space in it.
QStringList Args(const char* line) {
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

TEST(HistoryOptions, TimesMustBeISOAndEachCommandTakesItsOwnOptions) {
    struct Case {
        const char* line;
        const char* fault; // empty: accepted
    };
    const Case cases[] = {
        {"changes P", ""},
        {"changes P --since 2027-01-04T02:30:00+01:00", ""},
        {"changes P --since yesterday", "ISO 8601"},
        {"changes P --since 01/04/2027", "ISO 8601"},
        {"changes P K", "too many"},
        {"changes P --from 2027-01-04T02:30:00Z", "does not take --from"},
        {"history P", "too few"},
        {"history P K", ""},
        {"history P K --since 2027-01-04T02:30:00Z", "does not take --since"},
        {"diff P K --from 2027-01-04T02:30:00Z --to 2027-01-05T02:30:00Z --image out.png", ""},
        {"diff P K --to tomorrow", "ISO 8601"},
        {"diff P K --from never", "ISO 8601"},
        {"diff P", "too few"},
        {"update P --image x.png", "does not take --image"},
    };
    for (const Case& c : cases) {
        const CliOptions o = ParseCommandLine(Args(c.line));
        // Accepted lines need a branch of their own, because contains() with an empty text is true
        // for every message.
        if (*c.fault == 0)
            EXPECT_TRUE(o.error.isEmpty()) << c.line << " -> " << o.error.toStdString();
        else
            EXPECT_TRUE(o.error.contains(QLatin1String(c.fault)))
                << c.line << " -> " << o.error.toStdString();
    }
    const CliOptions diff = ParseCommandLine(Args("diff P K --from 2027-01-04T02:30:00Z --image out.png"));
    // The time stays as typed: parsing checks its form but does not convert it.
    EXPECT_EQ(diff.from, QStringLiteral("2027-01-04T02:30:00Z"));
    EXPECT_EQ(diff.imageFile, QStringLiteral("out.png"));
    EXPECT_EQ(diff.arguments, QStringList({QStringLiteral("P"), QStringLiteral("K")}));
}

TEST(HistoryOptions, EveryHistoryCommandHasItsHelpText) {
    for (const char* command : {"changes", "history", "diff"})
        EXPECT_TRUE(UsageText(QLatin1String(command)).startsWith(u"Usage: lumora " + QLatin1String(command)))
            << command;
}

} // namespace
} // namespace lumora::cli
