#include "cli/clioptions.h"

#include <QHash>

namespace lumora::cli {

namespace {

// The options each command takes besides --data, --wait, --json and --help.
const QHash<QString, QStringList>& CommandOptions() {
    static const QHash<QString, QStringList> options = {
        {QStringLiteral("projects"), {}},
        {QStringLiteral("new"), {QStringLiteral("--description")}},
        {QStringLiteral("add"), {}},
        {QStringLiteral("import"), {}},
        {QStringLiteral("update"),
         {QStringLiteral("--threads"), QStringLiteral("--failed-only"), QStringLiteral("--not-ok"),
          QStringLiteral("--selected"), QStringLiteral("--shard")}},
        {QStringLiteral("merge"), {QStringLiteral("--shards")}},
        {QStringLiteral("check"), {QStringLiteral("--threads")}},
        {QStringLiteral("review"), {QStringLiteral("--style")}},
        {QStringLiteral("export"), {QStringLiteral("--format"), QStringLiteral("--to")}},
    };
    return options;
}

bool TakesValue(const QString& option) {
    static const QStringList valued = {QStringLiteral("--data"),    QStringLiteral("--description"),
                                       QStringLiteral("--threads"), QStringLiteral("--style"),
                                       QStringLiteral("--format"),  QStringLiteral("--to"),
                                       QStringLiteral("--shard"),   QStringLiteral("--shards")};
    return valued.contains(option);
}

// The arguments each command needs: at least, and at most (-1: any number).
struct ArgumentCount {
    int least;
    int most;
};

ArgumentCount ArgumentsOf(const QString& command) {
    if (command == u"projects")
        return {0, 0};
    if (command == u"new")
        return {1, 1};
    if (command == u"add" || command == u"import")
        return {2, -1};
    return {1, 1};
}

void ApplyValue(CliOptions& o, const QString& option, const QString& value) {
    if (option == u"--data") {
        o.dataFolder = value;
    } else if (option == u"--description") {
        o.hasDescription = true;
        o.description = value;
    } else if (option == u"--threads") {
        bool number = false;
        const int threads = value.toInt(&number);
        if (!number || threads < 1 || threads > 10)
            o.error = QStringLiteral("--threads takes a number from 1 to 10, not \"%1\"").arg(value);
        else
            o.threads = threads;
    } else if (option == u"--style") {
        if (value != u"simple" && value != u"gallery" && value != u"granite")
            o.error = QStringLiteral("--style takes simple, gallery or granite, not \"%1\"").arg(value);
        o.style = value;
    } else if (option == u"--format") {
        static const QStringList formats = {QStringLiteral("png"), QStringLiteral("jpg"),
                                            QStringLiteral("gif"), QStringLiteral("bmp"),
                                            QStringLiteral("emf")};
        if (!formats.contains(value))
            o.error = QStringLiteral("--format takes png, jpg, gif, bmp or emf, not \"%1\"").arg(value);
        o.format = value;
    } else if (option == u"--to") {
        o.exportFolder = value;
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
    }
}

} // namespace

CliOptions ParseCommandLine(const QStringList& args) {
    CliOptions o;
    bool optionsEnded = false;
    bool inSelected = false;
    for (qsizetype i = 0; i < args.size() && o.error.isEmpty(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || arg == u"-" || !arg.startsWith(u'-')) {
            if (inSelected)
                o.selected.append(arg);
            else if (o.command.isEmpty())
                o.command = arg;
            else
                o.arguments.append(arg);
            continue;
        }
        inSelected = false;
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        QString option = arg;
        QString value;
        bool hasValue = false;
        const qsizetype equals = arg.indexOf(u'=');
        if (arg.startsWith(u"--") && equals > 0) {
            option = arg.left(equals);
            value = arg.mid(equals + 1);
            hasValue = true;
        }
        if (option == u"--help" || option == u"-h") {
            o.help = true;
        } else if (option == u"--wait") {
            o.wait = true;
        } else if (option == u"--json") {
            o.json = true;
        } else if (option == u"--failed-only") {
            o.failedOnly = true;
        } else if (option == u"--not-ok") {
            o.notOk = true;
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
                value = args[++i];
            }
            ApplyValue(o, option, value);
        } else {
            o.error = QStringLiteral("unknown option %1").arg(option);
        }
    }
    if (!o.error.isEmpty() || o.help)
        return o;
    if (o.command.isEmpty()) {
        o.error = QStringLiteral("no command given");
        return o;
    }
    if (!CommandOptions().contains(o.command)) {
        o.error = QStringLiteral("unknown command \"%1\"").arg(o.command);
        return o;
    }
    // Options given before the command are checked now that the command is known.
    const QStringList& allowed = CommandOptions().value(o.command);
    const auto given = [&](bool set, const char* name) {
        if (set && !allowed.contains(QLatin1String(name)) && o.error.isEmpty())
            o.error = QStringLiteral("%1 does not take %2").arg(o.command, QLatin1String(name));
    };
    given(o.hasDescription, "--description");
    given(o.threads > 0, "--threads");
    given(o.failedOnly, "--failed-only");
    given(o.notOk, "--not-ok");
    given(!o.selected.isEmpty(), "--selected");
    given(!o.style.isEmpty(), "--style");
    given(!o.format.isEmpty(), "--format");
    given(!o.exportFolder.isEmpty(), "--to");
    given(o.shard.has_value(), "--shard");
    given(o.shardCount > 0, "--shards");
    if (!o.error.isEmpty())
        return o;
    const ArgumentCount count = ArgumentsOf(o.command);
    if (o.arguments.size() < count.least)
        o.error = QStringLiteral("%1: too few arguments").arg(o.command);
    else if (count.most >= 0 && o.arguments.size() > count.most)
        o.error = QStringLiteral("%1: too many arguments").arg(o.command);
    else if (o.command == u"export" && (o.format.isEmpty() || o.exportFolder.isEmpty()))
        o.error = QStringLiteral("export needs --format and --to");
    else if (o.command == u"update" && int(o.failedOnly) + int(o.notOk) + int(!o.selected.isEmpty()) > 1)
        o.error = QStringLiteral("update takes only one of --failed-only, --not-ok and --selected");
    return o;
}

} // namespace lumora::cli
