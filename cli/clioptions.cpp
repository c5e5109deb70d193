/*
 * Turns the arguments of a run into a CliOptions in two passes. ParseCommandLine walks the
 * arguments once, sorts them into command, arguments, selected keys and options, and has ApplyWait
 * and ApplyValue check each value on its own. CheckOptionsOf then holds the result against the
 * command's line in Commands(), since an option may stand before the command it belongs to. The
 * first mistake goes into the error field and ends the parsing, so a caller must look at that
 * field before using the others.
 */
#include "cli/clioptions.h"

#include <QDateTime>
#include <QList>

namespace lumora::cli {

namespace {

// A command: the options it takes besides --data, --wait, --json, --quiet and --help, and how
// many arguments it needs (most -1: any number).
struct CommandSpec {
    const char* name;
    QStringList options;
    // Both limits count CliOptions::arguments only. The values of options and the keys of
    // --selected are kept elsewhere and do not count.
    int least;
    int most;
};

// One line per command.
const QList<CommandSpec>& Commands() {
    // An option added here also needs its branch in ParseCommandLine or ApplyValue and a given()
    // line in CheckOptionsOf. Without that line the other commands would accept it and say
    // nothing.
    static const QList<CommandSpec> commands = {
        {"projects", {}, 0, 0},
        {"new", {QStringLiteral("--description")}, 1, 1},
        {"rename", {QStringLiteral("--description")}, 2, 2},
        {"delete", {QStringLiteral("--yes")}, 1, 1},
        {"add", {}, 2, -1},
        {"import", {}, 2, -1},
        {"remove", {}, 2, -1},
        {"urls", {QStringLiteral("--status"), QStringLiteral("--csv")}, 1, 1},
        {"update",
         {QStringLiteral("--threads"), QStringLiteral("--failed-only"), QStringLiteral("--not-ok"),
          QStringLiteral("--selected"), QStringLiteral("--shard")},
         1,
         1},
        {"merge", {QStringLiteral("--shards")}, 1, 1},
        {"check", {QStringLiteral("--threads")}, 1, 1},
        {"review", {QStringLiteral("--style")}, 1, 1},
        {"export", {QStringLiteral("--format"), QStringLiteral("--to"), QStringLiteral("--name")}, 1, 1},
        {"help", {}, 0, 1},
        {"changes", {QStringLiteral("--since")}, 1, 1},
        {"history", {}, 2, 2},
        {"diff", {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--image")}, 2, 2},
    };
    return commands;
}

// The comparison is case-sensitive, and nullptr means an unknown command. The pointer may be kept,
// because it points into the static list of Commands(), which does not change.
const CommandSpec* FindCommand(const QString& name) {
    for (const CommandSpec& spec : Commands()) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

// The options that must have a value, after "=" or as the next argument. --wait is not among them
// because its value is optional, nor is --selected, which collects a list of keys.
bool TakesValue(const QString& option) {
    static const QStringList valued = {
        QStringLiteral("--data"),  QStringLiteral("--description"), QStringLiteral("--threads"),
        QStringLiteral("--style"), QStringLiteral("--format"),      QStringLiteral("--to"),
        QStringLiteral("--name"),  QStringLiteral("--status"),      QStringLiteral("--since"),
        QStringLiteral("--from"),  QStringLiteral("--image"),       QStringLiteral("--shard"),
        QStringLiteral("--shards")};
    return valued.contains(option);
}

// --since, --from and --image of changes and diff.
void ApplyHistoryValue(CliOptions& o, const QString& option, const QString& value) {
    if (option == u"--image") {
        o.imageFile = value;
        return;
    }
    // The parsed time serves only as a check: what is stored is the text as typed.
    if (!QDateTime::fromString(value, Qt::ISODate).isValid())
        o.error = QStringLiteral("%1 takes an ISO 8601 time (2027-01-04T02:30:00+01:00), not \"%2\"")
                      .arg(option, value);
    else if (option == u"--since")
        o.since = value;
    else
        o.from = value;
}

void ApplyValue(CliOptions& o, const QString& option, const QString& value) {
    if (option == u"--data") {
        o.dataFolder = value;
    } else if (option == u"--description") {
        // A description can be given as an empty text, so a flag of its own tells that from no
        // description at all.
        o.hasDescription = true;
        o.description = value;
    } else if (option == u"--threads") {
        bool number = false;
        const int threads = value.toInt(&number);
        // Refusing 0 keeps it free to mean "not given", which CheckOptionsOf relies on.
        if (!number || threads < 1 || threads > 10)
            o.error = QStringLiteral("--threads takes a number from 1 to 10, not \"%1\"").arg(value);
        else
            o.threads = threads;
    } else if (option == u"--style") {
        if (value != u"simple" && value != u"gallery" && value != u"granite")
            o.error = QStringLiteral("--style takes simple, gallery or granite, not \"%1\"").arg(value);
        // A refused value is stored as well, but the error just set ends the parsing before
        // CheckOptionsOf looks at it.
        o.style = value;
    } else if (option == u"--format") {
        static const QStringList formats = {QStringLiteral("png"), QStringLiteral("jpg"),
                                            QStringLiteral("gif"), QStringLiteral("bmp"),
                                            QStringLiteral("emf")};
        if (!formats.contains(value))
            o.error = QStringLiteral("--format takes png, jpg, gif, bmp or emf, not \"%1\"").arg(value);
        o.format = value;
    } else if (option == u"--to") {
        // export's folder, diff's newer capture
        o.exportFolder = value;
    } else if (option == u"--name") {
        if (value != u"key" && value != u"title")
            o.error = QStringLiteral("--name takes key or title, not \"%1\"").arg(value);
        o.nameBy = value;
    } else if (option == u"--status") {
        if (value != u"ok" && value != u"errors" && value != u"failed" && value != u"never")
            o.error = QStringLiteral("--status takes ok, errors, failed or never, not \"%1\"").arg(value);
        o.outcome = value;
    } else if (option == u"--shard") {
        o.shard = ParseShard(value);
        if (!o.shard)
            o.error = QStringLiteral("--shard takes K/N, two whole numbers with 0 <= K < N <= %1, not \"%2\"")
                          .arg(Shard::kMaxCount)
                          .arg(value);
    } else if (option == u"--shards") {
        // The count of a shard "0/N" is any count there can be.
        if (const std::optional<Shard> first = ParseShard(QString(QStringLiteral("0/") + value)))
            o.shardCount = first->count;
        else
            o.error = QStringLiteral("--shards takes a whole number from 1 to %1, not \"%2\"")
                          .arg(Shard::kMaxCount)
                          .arg(value);
    } else {
        // Whatever has no branch above lands here, and ApplyHistoryValue takes anything but
        // --image and --since for --from. An option added to TakesValue therefore needs a branch
        // of its own, or its value would be read as the time of --from.
        ApplyHistoryValue(o, option, value);
    }
}

// A bare --wait stores 0, for as long as it takes, so a typed 0 is refused: --wait=30 gives 30,
// --wait=0 is an error, and without the option the default of -1 stays.
void ApplyWait(CliOptions& o, bool hasValue, const QString& value) {
    if (!hasValue) {
        o.waitSeconds = 0;
        return;
    }
    bool number = false;
    const int seconds = value.toInt(&number);
    if (!number || seconds < 1)
        o.error = QStringLiteral("--wait takes a number of seconds from 1, not \"%1\"").arg(value);
    else
        o.waitSeconds = seconds;
}

// Options given before the command are checked once the command is known.
void CheckOptionsOf(CliOptions& o, const CommandSpec& spec) {
    // Reports an option that was given although the command's line does not list it. Only the
    // first one is named, in the order of the calls below and not of the command line: "projects
    // --yes --csv" complains about --csv.
    const auto given = [&](bool set, const char* name) {
        if (set && !spec.options.contains(QLatin1String(name)) && o.error.isEmpty())
            o.error = QStringLiteral("%1 does not take %2").arg(o.command, QLatin1String(name));
    };
    // An option counts as given when its field has left its default, so an empty text, as in
    // --image=, passes for not given. The description is the exception, with its flag.
    given(o.hasDescription, "--description");
    given(o.threads > 0, "--threads");
    given(o.failedOnly, "--failed-only");
    given(o.notOk, "--not-ok");
    given(!o.selected.isEmpty(), "--selected");
    given(!o.style.isEmpty(), "--style");
    given(!o.format.isEmpty(), "--format");
    given(!o.exportFolder.isEmpty(), "--to");
    given(!o.nameBy.isEmpty(), "--name");
    given(!o.outcome.isEmpty(), "--status");
    given(o.csv, "--csv");
    given(o.yes, "--yes");
    given(!o.since.isEmpty(), "--since");
    given(!o.from.isEmpty(), "--from");
    given(!o.imageFile.isEmpty(), "--image");
    given(o.shard.has_value(), "--shard");
    given(o.shardCount > 0, "--shards");
    if (!o.error.isEmpty())
        return;
    // The first check that fails decides the message. The --to of diff is checked here and not in
    // ApplyValue, which cannot know yet whether the text is export's folder or diff's time.
    if (o.arguments.size() < spec.least)
        o.error = QStringLiteral("%1: too few arguments").arg(o.command);
    else if (spec.most >= 0 && o.arguments.size() > spec.most)
        o.error = QStringLiteral("%1: too many arguments").arg(o.command);
    else if (o.command == u"diff" && !o.exportFolder.isEmpty() &&
             !QDateTime::fromString(o.exportFolder, Qt::ISODate).isValid())
        o.error = QStringLiteral("--to takes an ISO 8601 time (2027-01-04T02:30:00+01:00), not \"%1\"")
                      .arg(o.exportFolder);
    else if (o.command == u"export" && (o.format.isEmpty() || o.exportFolder.isEmpty()))
        o.error = QStringLiteral("export needs --format and --to");
    else if (o.command == u"update" && int(o.failedOnly) + int(o.notOk) + int(!o.selected.isEmpty()) > 1)
        o.error = QStringLiteral("update takes only one of --failed-only, --not-ok and --selected");
    else if (o.command == u"urls" && o.csv && o.json)
        o.error = QStringLiteral("urls takes only one of --json and --csv");
    else if (o.command == u"delete" && !o.yes)
        o.error = QStringLiteral("delete removes the project and all its files: give --yes to confirm");
    else if (o.command == u"help" && !o.arguments.isEmpty() && !IsCommand(o.arguments.first()))
        o.error = QStringLiteral("unknown command \"%1\"").arg(o.arguments.first());
}

} // namespace

bool IsCommand(const QString& command) {
    return FindCommand(command) != nullptr;
}

// Reads from left to right and stops at the first error, so nothing after a mistake is seen, not
// even --help.
CliOptions ParseCommandLine(const QStringList& args) {
    CliOptions o;
    bool optionsEnded = false;
    bool inSelected = false;
    for (qsizetype i = 0; i < args.size() && o.error.isEmpty(); ++i) {
        const QString& arg = args[i];
        // A lone "-" is a word, not an option. After "--" everything is a word, which lets a name
        // begin with a dash: "rename -- -old new" has the arguments -old and new.
        if (optionsEnded || arg == u"-" || !arg.startsWith(u'-')) {
            if (inSelected)
                o.selected.append(arg);
            else if (o.command.isEmpty())
                o.command = arg;
            else
                o.arguments.append(arg);
            continue;
        }
        // Any option ends the key list of --selected, and so does "--". In "update --selected 3 5
        // -- News" the keys are 3 and 5 and News is the project; without the "--", News would be a
        // third key.
        inSelected = false;
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        QString option = arg;
        QString value;
        bool hasValue = false;
        const qsizetype equals = arg.indexOf(u'=');
        // Only long options are split, and only at the first "=", so --description=a=b has the
        // value a=b. Something like -q=1 stays whole and ends as an unknown option.
        if (arg.startsWith(u"--") && equals > 0) {
            option = arg.left(equals);
            value = arg.mid(equals + 1);
            hasValue = true;
        }
        if (option == u"--help" || option == u"-h") {
            o.help = true;
        } else if (option == u"--version") {
            o.version = true;
        } else if (option == u"--wait") {
            // The seconds must be attached with "=". In "--wait 30" the 30 is a word of its own
            // and becomes the command or an argument.
            ApplyWait(o, hasValue, value);
        } else if (option == u"--json") {
            o.json = true;
        } else if (option == u"--quiet" || option == u"-q") {
            o.quiet = true;
        } else if (option == u"--failed-only") {
            o.failedOnly = true;
        } else if (option == u"--not-ok") {
            o.notOk = true;
        } else if (option == u"--csv") {
            o.csv = true;
        } else if (option == u"--yes") {
            o.yes = true;
        } else if (option == u"--selected") {
            inSelected = true;
            if (hasValue)
                o.selected.append(value);
        } else if (TakesValue(option)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    o.error = QStringLiteral("%1 needs a value").arg(option);
                    break;
                }
                // The next argument is taken as it is, even with a leading dash: "--description
                // -x" sets the text -x. The increment keeps the loop from reading it a second
                // time.
                value = args[++i];
            }
            ApplyValue(o, option, value);
        } else {
            o.error = QStringLiteral("unknown option %1").arg(option);
        }
    }
    // Help comes before the checks of the command, so "update --help" works without a project.
    if (!o.error.isEmpty() || o.help)
        return o;
    if (o.command.isEmpty()) {
        // --version is enough by itself; together with a command, that command is checked as
        // usual.
        if (!o.version)
            o.error = QStringLiteral("no command given");
        return o;
    }
    const CommandSpec* spec = FindCommand(o.command);
    if (!spec) {
        o.error = QStringLiteral("unknown command \"%1\"").arg(o.command);
        return o;
    }
    CheckOptionsOf(o, *spec);
    return o;
}

} // namespace lumora::cli
