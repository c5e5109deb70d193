// What the completion offers against what lumora's --help texts list: every command and option it
// offers is one that lumora documents, and every command lumora documents is offered.
//
// Commands and options that the completion already offers but this build of lumora does not take
// yet are skipped, each named in the skip's message, while kSkipWhatLumoraDoesNotTakeYet is true.
// Once lumora takes all of them, set it to false: then each of them fails.
#include "tests/cli/completion/completionrunner.h"
#include "tests/cli/lumorarunner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr bool kSkipWhatLumoraDoesNotTakeYet = false;

test::LumoraRun Lumora(const QStringList& arguments) {
    test::TempFolder folder;
    return test::LumoraRunner(folder.file(u"data"_s), folder.file(u"config"_s)).run(arguments);
}

// The commands of the "Commands:" part of lumora --help: the first word of its lines.
QStringList DocumentedCommands() {
    const test::LumoraRun help = Lumora({u"--help"_s});
    EXPECT_EQ(help.code, 0);
    QStringList commands;
    bool inCommands = false;
    for (const QString& line : QString::fromUtf8(help.out).split(u'\n')) {
        if (line == u"Commands:") {
            inCommands = true;
            continue;
        }
        if (!inCommands)
            continue;
        if (line.isEmpty())
            break;
        static const QRegularExpression command(u"^  ([a-z]+)(\\s|$)"_s);
        if (const QRegularExpressionMatch m = command.match(line); m.hasMatch())
            commands.append(m.captured(1));
    }
    EXPECT_FALSE(commands.isEmpty()) << help.out.toStdString();
    return commands;
}

bool Lists(const QByteArray& help, const QString& option) {
    return QRegularExpression(u"(^|[^-\\w])"_s + QRegularExpression::escape(option) + u"($|[^-\\w])"_s)
        .match(QString::fromUtf8(help))
        .hasMatch();
}

// Whether lumora refuses the option as one it does not know (before the command, or after it).
bool Unknown(const QStringList& command, const QString& option) {
    // lumora stops at the first option it does not know, before it reaches --help.
    const test::LumoraRun run = Lumora(command + QStringList{option + u"=1"_s, u"--help"_s});
    return run.code != 0 && run.err.contains("unknown option");
}

// The options offered after the words, without "--wait=", which stands for --wait=SECONDS.
QStringList OfferedOptions(const QStringList& words) {
    QStringList options = test::BashCompletions(words + QStringList{u"--"_s});
    options.removeAll(u"--wait="_s);
    return options;
}

// Checks that the help lists each option; returns the options lumora does not take yet.
QStringList CheckListed(const QStringList& options, const QStringList& command, const QByteArray& help) {
    QStringList notYet;
    for (const QString& option : options) {
        if (Lists(help, option))
            continue;
        if (kSkipWhatLumoraDoesNotTakeYet && Unknown(command, option))
            notYet.append(option);
        else
            ADD_FAILURE() << "the completion offers " << option.toStdString() << " for \""
                          << command.join(u' ').toStdString() << "\" but its --help does not list it";
    }
    return notYet;
}

TEST(CompletionAndHelp, EveryDocumentedCommandIsOffered) {
    const QStringList offered = test::BashCompletions({u"lumora"_s, u""_s});
    for (const QString& command : DocumentedCommands())
        EXPECT_TRUE(offered.contains(command)) << command.toStdString();
}

TEST(CompletionAndHelp, EveryOptionOfferedBeforeACommandIsDocumented) {
    const test::LumoraRun help = Lumora({u"--help"_s});
    const QStringList notYet = CheckListed(OfferedOptions({u"lumora"_s}), {}, help.out);
    if (!notYet.isEmpty())
        GTEST_SKIP() << "lumora does not take " << notYet.join(u", "_s).toStdString() << " yet";
}

class CommandCompletionAndHelp : public ::testing::TestWithParam<const char*> {};

TEST_P(CommandCompletionAndHelp, TheCommandAndItsOfferedOptionsAreDocumented) {
    const QString command = QString::fromLatin1(GetParam());
    ASSERT_TRUE(test::BashCompletions({u"lumora"_s, u""_s}).contains(command));
    if (!DocumentedCommands().contains(command)) {
        if (kSkipWhatLumoraDoesNotTakeYet)
            GTEST_SKIP() << "lumora does not know the command " << command.toStdString() << " yet";
        FAIL() << "lumora --help does not list the command " << command.toStdString();
    }
    const test::LumoraRun help = Lumora({command, u"--help"_s});
    ASSERT_EQ(help.code, 0);
    const test::LumoraRun programHelp = Lumora({u"--help"_s});
    // Options that any command takes are documented once, in lumora --help.
    const QStringList anywhere = OfferedOptions({u"lumora"_s, u"projects"_s});
    QStringList own;
    QStringList shared;
    for (const QString& option : OfferedOptions({u"lumora"_s, command, u"P"_s}))
        (anywhere.contains(option) && !Lists(help.out, option) ? shared : own).append(option);
    QStringList notYet = CheckListed(own, {command}, help.out);
    notYet += CheckListed(shared, {command}, programHelp.out);
    if (!notYet.isEmpty())
        GTEST_SKIP() << "lumora " << command.toStdString() << " does not take "
                     << notYet.join(u", "_s).toStdString() << " yet";
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandCompletionAndHelp,
                         ::testing::Values("projects", "new", "add", "import", "update", "check", "review",
                                           "export", "urls", "remove", "delete", "rename", "help", "changes",
                                           "history", "diff", "merge"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

} // namespace
} // namespace lumora
