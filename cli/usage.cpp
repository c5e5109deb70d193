// The --help texts.
#include "cli/clioptions.h"

namespace lumora::cli {

namespace {

// The raw literal keeps every line break and indent and would end at the first closing parenthesis
// followed by a double quote, so that pair must not occur in the text. Command names, version and
// exit statuses are typed out here, while the program takes them from kCommands, kVersion with
// kBuild, and the kExit constants: a change there needs the matching line edited too.
const char* const kProgramUsage =
    R"(Usage: lumora [--data DIR] [--wait[=SECONDS]] [--json] [--quiet] COMMAND [ARGUMENTS]
       lumora --version | lumora help [COMMAND]

The work of the workbench kvt from the command line, on the same data folder.

Commands:
  projects                               list the projects (number, title, URLs, created, updated)
  new TITLE [--description TEXT]         create a project
  rename PROJECT TITLE [--description TEXT]
                                         give a project another title (and description)
  delete PROJECT --yes                   delete a project with its folder and files
  add PROJECT URL... | add PROJECT -     add addresses, from the arguments or one a line on stdin
  import PROJECT FILE...|-               import the links of HTML, MHT or text files (- stdin)
  urls PROJECT [--status ok|errors|failed|never] [--json | --csv]
                                         list the URLs: key, address, title, outcome, status, updated
  remove PROJECT URL-OR-KEY... | remove PROJECT -
                                         remove URLs and their files
  update PROJECT [--threads N] [--failed-only | --not-ok | --selected KEY...] [--shard K/N]
                                         capture the pages of the project's URLs
  merge PROJECT [--shards N]             fold the results of an update's shards into the project
  check PROJECT [--threads N]            check the HTTP status of the project's URLs
  review PROJECT [--style simple|gallery|granite]
                                         write the project's three review pages
  export PROJECT --format png|jpg|gif|bmp|emf --to DIR [--name title|key]
                                         write every screenshot of the project into DIR
  changes PROJECT [--since TIME]         the URLs whose page changed in the last update
  history PROJECT URL-OR-KEY             the captures of one URL, the current one first
  diff PROJECT URL-OR-KEY [--from TIME] [--to TIME] [--image FILE]
                                         the text diff of two captures of one URL
  help [COMMAND]                         this text, or a command's text

PROJECT is a project's number (as "lumora projects" shows it) or its title.

Options:
  --data DIR        the data folder (kvt.ini, Projects/, TMP/); by default the one kvt uses
  --wait[=SECONDS]  when kvt or another lumora holds the data folder, wait for it instead of
                    ending with 3: as long as it takes, or at most SECONDS (then status 3)
  --json            one JSON object a line on stdout (docs/lumora-json.md)
  -q, --quiet       no progress line and no notes on stderr; errors are still told
  --version         the version: lumora (Varnel Lumora) 1.3.190
  -h, --help        this text, or a command's text: lumora COMMAND --help

On a terminal, update, check and export show a progress line on stderr; it is cleared before
anything is written to stdout, and left out when --json lines go to the same terminal.

Exit status:
  0    everything was done and every URL went well
  1    some URLs failed, nothing could be captured (qzupdate missing, no URL could be given to
       a worker), a merge found shards without a result file or with a damaged one, or a file
       could not be written
  2    bad usage or bad input (unknown project, ambiguous title, not a data folder, bad
       addresses, unknown keys, unreadable stdin): nothing was changed
  3    the data folder is in use by kvt or another lumora (a command that writes, or a shard of
       an update beside them; see --wait), or the same shard is running already
  128+N  ended by signal N, with what was done so far saved: 129 SIGHUP, 130 SIGINT (Ctrl+C),
       141 SIGPIPE (stdout closed early, as by "| head -1"), 143 SIGTERM
)";

// UsageText asks here after its own commands. An empty string means that the name is not one of
// these three, so a text added here must not be empty, or the caller would go on to the program's
// text.
QString HistoryUsageText(const QString& command) {
    // The quoted pieces join into one literal with nothing put between them, so each printed line
    // needs its own newline escape.
    if (command == u"changes")
        return QStringLiteral(
            "Usage: lumora changes PROJECT [--since TIME] [--json]\n\n"
            "Lists the URLs whose capture changed in the project's last update (tab-separated: key,\n"
            "address, capture time, text lines added and removed, share of the screenshot changed),\n"
            "or, with --since (ISO 8601, 2027-01-04T02:30:00+01:00), every change captured since\n"
            "then. Prints nothing when no page changed. Reads only: works beside a running kvt.\n");
    // An update keeps an earlier capture only when it differed from the next one, so the list can
    // be shorter than the number of updates: three updates of an unchanged page leave just the
    // current capture.
    if (command == u"history")
        return QStringLiteral(
            "Usage: lumora history PROJECT URL-OR-KEY [--json]\n\n"
            "Lists the captures of one URL, the current one first, then the earlier ones the updates\n"
            "kept (those that differed from the one after them): capture time, HTTP status, title,\n"
            "text lines added and removed and share of the screenshot changed against the capture\n"
            "before it.\n");
    // A time may fall between captures: with captures of 1, 3 and 5 January, --from 4 January
    // takes that of the 3rd. A time before the earliest capture matches none.
    if (command == u"diff")
        return QStringLiteral(
            "Usage: lumora diff PROJECT URL-OR-KEY [--from TIME] [--to TIME] [--image FILE]\n\n"
            "Prints the difference of the visible text of two captures of one URL in unified format:\n"
            "by default the capture before the current one and the current one; --from and --to take\n"
            "the newest capture at or before each time (ISO 8601). --image writes the newer\n"
            "screenshot with the changed regions outlined in red, as PNG.\n");
    return {};
}

} // namespace

// Serves lumora help COMMAND, through RunHelp, and the --help option, through RunLumora. Names are
// compared exactly, case included, and only the fallback has to stay last. A command added to
// kCommands without a branch here or in HistoryUsageText shows the program's text as its help,
// with no error.
QString UsageText(const QString& command) {
    // Scripts that split a line at its tabs depend on the column order told here, so a moved or
    // added column has to be changed in this text as well.
    if (command == u"projects")
        return QStringLiteral(
            "Usage: lumora projects [--json]\n\n"
            "Lists the projects in the order of the workbench's project list: number, title, number\n"
            "of URLs, created and updated (tab-separated). Reads only: works beside a running kvt.\n");
    // Refusing a title in use keeps titles usable as PROJECT, which may be a number or a title;
    // rename is looser and accepts one.
    if (command == u"new")
        return QStringLiteral(
            "Usage: lumora new TITLE [--description TEXT]\n\n"
            "Creates a project and prints its number. A title that another project has is refused.\n"
            "A data folder that does not exist yet (or is empty) is set up as kvt would set it up.\n");
    // Adding is all or nothing, so input that was refused can be corrected and given again whole.
    // The two limits belong together: 1 GiB is 1,073,741,824 bytes, which over 700,000 URLs comes
    // to about 1,534 bytes a record, so a change of the record size moves the second number.
    if (command == u"add")
        return QStringLiteral(
            "Usage: lumora add PROJECT URL...\n       lumora add PROJECT - < FILE\n\n"
            "Adds the addresses to the project, saved in one go. With \"-\" they are read from stdin,\n"
            "one a line (a UTF-8 byte-order mark before the first is dropped); empty lines are\n"
            "skipped; a read error on stdin adds nothing (exit status 2). Spaces and control characters "
            "around an address are\n"
            "removed. Only addresses that begin with http://, https://, ftp://, gopher://, res:// or\n"
            "file:// are taken: any other line is reported with its line number and nothing is added\n"
            "(exit status 2). An address the project already holds, or one given twice, is added\n"
            "once. Input that would make the URL list larger than the workbench opens (1 GiB of\n"
            "records, about 700,000 URLs) is refused the same way.\n");
    // The ending of the name alone decides how a file is read, so HTML piped in through "-" is
    // taken as text. As all files are read before the save, an unreadable third file keeps the
    // links of the first two out as well.
    if (command == u"import")
        return QStringLiteral(
            "Usage: lumora import PROJECT FILE...\n       lumora import PROJECT - < FILE\n\n"
            "Imports the links of each file as the workbench's Import URL from File does: .htm and\n"
            ".html as HTML, .mht as a web archive, anything else as text; \"-\" reads stdin as text.\n"
            "All files are read first; the new URLs are then saved in one go. A file that cannot be\n"
            "read changes nothing.\n");
    // The four outcome words are those OutcomeWord gives, and they stand in kProgramUsage too; a
    // new one has to be added in all three places.
    if (command == u"urls")
        return QStringLiteral(
            "Usage: lumora urls PROJECT [--status ok|errors|failed|never] [--json | --csv]\n\n"
            "Lists the project's URLs in the order of the workbench's URL list: key, address, title,\n"
            "outcome of the last update (ok, errors, failed, never), HTTP status, status text and\n"
            "updated time (ISO 8601), tab-separated; --csv as CSV (RFC 4180, with a header line),\n"
            "--json as \"url\" lines. --status lists only the URLs of that outcome. Reads only:\n"
            "works beside a running kvt.\n");
    // One wrong key or address stops the whole removal: of three given with one unknown, the other
    // two stay as well.
    if (command == u"remove")
        return QStringLiteral(
            "Usage: lumora remove PROJECT URL-OR-KEY...\n       lumora remove PROJECT - < FILE\n\n"
            "Removes the URLs, each given by its key or its address (with \"-\" one a line from\n"
            "stdin), and their files (icon, screenshots, page data), as the workbench's Delete\n"
            "Selected URLs does; a project left without URLs loses its review pages. A key or address\n"
            "that names no URL of the project removes nothing (exit status 2).\n");
    // Unlike new, this lets two projects share a title. As PROJECT such a title is ambiguous,
    // which the program's text lists under status 2, so the number has to be used from then on.
    if (command == u"rename")
        return QStringLiteral(
            "Usage: lumora rename PROJECT TITLE [--description TEXT]\n\n"
            "Gives the project another title (trimmed, at most 128 characters) and, with\n"
            "--description, another description (at most 256), as the workbench's Rename Project\n"
            "does. As there, a title another project has is accepted; that title then names\n"
            "both, and only the number tells them apart.\n");
    // The record goes last, so a folder that cannot be deleted still has its project and the
    // command can be given again. With the record gone first, the leftover files would belong to
    // no project.
    if (command == u"delete")
        return QStringLiteral(
            "Usage: lumora delete PROJECT --yes\n\n"
            "Deletes the project's folder with all its files and then its record, as the\n"
            "workbench's Delete Project does. --yes is required. A folder that cannot be deleted\n"
            "keeps its project (exit status 1).\n");
    // Reached by lumora help help; a bare lumora help passes an empty name and gets the program's
    // text instead.
    if (command == u"help")
        return QStringLiteral("Usage: lumora help [COMMAND]\n\nThe text of the command, or of lumora.\n");
    // The shard's part follows UpdateShard::chooseRows, which starts at row K and steps by N:
    // --shard 1/4 of 10 URLs takes rows 1, 5 and 9, counted from 0. Positions count in the whole
    // list, not among the chosen URLs: if --selected names rows 2, 5 and 6, that shard takes only
    // 5 and shard 0/4 none. The empty file, written by runEnded, then shows the merge that the
    // shard did run.
    if (command == u"update")
        return QStringLiteral(
            "Usage: lumora update PROJECT [--threads N] [--failed-only | --not-ok | --selected KEY...]\n"
            "                     [--shard K/N]\n\n"
            "Captures the pages of the project's URLs with qzupdate, as the workbench's update does,\n"
            "then stamps the project's update time and writes its review pages. --threads sets how\n"
            "many pages load at once (1 to 10; the settings' ThreadCount by default). --failed-only\n"
            "takes the URLs whose last update or check failed (\"Failed\"); --not-ok every URL whose\n"
            "last update did not end \"Ok\": \"Failed\", \"Has errors\" (a screenshot, thumbnail,\n"
            "source or text file could not be made) or never updated; --selected the URLs with these\n"
            "keys.\n"
            "--shard K/N makes the run one of N that share the update, on one machine or on several\n"
            "that share the data folder: it takes the URLs whose position in the project's list (in\n"
            "the order kvt shows it), modulo N, is K (0 <= K < N), and writes their results into\n"
            "Projects/<number>/Shards/K-of-N.dat instead of the project's urls.dat; lumora merge folds\n"
            "them in, stamps the project and writes its review pages. The shards of a project may run\n"
            "at the same time: they hold the data folder's lock shared, so kvt and the other writing\n"
            "commands are kept out while they run (status 3, or --wait[=SECONDS]), as a shard is while\n"
            "one of those runs; the same shard running already ends a second run with 3. A shard\n"
            "with no URL chosen still writes its (empty) file and ends with 0.\n"
            "SIGINT, SIGTERM, SIGHUP or a closed stdout stop the run as the Stop button does: busy\n"
            "workers are told to quit and the results so far are saved, a shard's into its file (exit\n"
            "status 128 + the signal's number). A run that can give no URL to a worker (qzupdate\n"
            "missing, the project's folders cannot be made) says why, leaves the project's update time\n"
            "as it was and ends with 1; a run with no URL chosen changes nothing and ends with 0. The\n"
            "workers' messages are appended to TMP/qzupdate.log in the data folder, a shard's to\n"
            "TMP/qzupdate-K-of-N.log (kvt empties TMP when it closes).\n");
    // With --shards 4 the merge expects 0-of-4 to 3-of-4; without it, it has only the names of the
    // files to go by. Because results are compared by update time, UpdateShard::resultMerged fills
    // in a blank one, so that a worker's failure is merged too.
    if (command == u"merge")
        return QStringLiteral(
            "Usage: lumora merge PROJECT [--shards N]\n\n"
            "Folds the result files that lumora update --shard K/N left in Projects/<number>/Shards/\n"
            "into the project's urls.dat: a result replaces the project's one for its URL unless the\n"
            "URL was updated later in the project; results of URLs removed from the project meanwhile\n"
            "are dropped. Then it stamps the project's update time, writes its review pages and\n"
            "removes the merged files; merging again changes nothing. --json writes a \"shard\" line\n"
            "per shard file and per missing shard, then the summary.\n"
            "Exit status: 0 every shard's file was there and merged; 1 shards without a result file\n"
            "(those of 0 to N-1 with --shards N, otherwise those the files' names lead one to expect),\n"
            "damaged files (kept aside as K-of-N.dat.damaged-DATE, what could be read is merged), or\n"
            "a file that could not be written; 2 bad usage; 3 kvt, another lumora or a shard still\n"
            "running holds the data folder (or wait for them with --wait[=SECONDS]); 128 + N ended by\n"
            "signal N.\n");
    // Only 200 and 302 count as reached, so a 301 or a 204 leads to status 1. The range of
    // --threads is that of update, but the default is not: 10 here, the settings' ThreadCount
    // there.
    if (command == u"check")
        return QStringLiteral(
            "Usage: lumora check PROJECT [--threads N]\n\n"
            "Asks every URL of the project for its HTTP status, as the workbench's Check URL does,\n"
            "with up to N (1 to 10, default 10) requests at a time. 200 and 302 count as reached,\n"
            "anything else as failed (exit status 1). SIGINT, SIGTERM, SIGHUP or a closed stdout\n"
            "stop the check; the statuses so far are saved at once (exit status 128 + the signal's\n"
            "number).\n");
    // --style picks which path is printed, not which pages are written: all three are written
    // whatever the style.
    if (command == u"review")
        return QStringLiteral(
            "Usage: lumora review PROJECT [--style simple|gallery|granite]\n\n"
            "Writes the project's three review pages (preview1.html, preview2.html, preview3.html)\n"
            "and prints the path of the page of the style given (the settings' style by default);\n"
            "with --json a \"review\" line with all three.\n");
    // In the example name, "Page A" is the title and "0p0wr0" the end of the key, which keeps two
    // pages of the same title from sharing a file. Skipped and failed URLs are told apart, as in
    // SummaryCounts.
    if (command == u"export")
        return QStringLiteral(
            "Usage: lumora export PROJECT --format png|jpg|gif|bmp|emf --to DIR [--name title|key]\n\n"
            "Writes the screenshot of every URL that has one into DIR (made when missing), in the\n"
            "same formats as the workbench's Save to File, named after the page: its title (its\n"
            "address when it has none) made safe for file names, a space and the end of its key,\n"
            "as much of it as keeps the names apart (\"Page A 0p0wr0.png\"); --name key names\n"
            "them KEY.FORMAT. URLs without a screenshot are skipped; a screenshot that cannot be\n"
            "read or written counts as failed.\n"
            "Reads only from the data folder: works beside a running kvt.\n");
    if (const QString history = HistoryUsageText(command); !history.isEmpty())
        return history;
    // Reached with an empty name and with one that has no text of its own. The literal is a plain
    // char string, so it is converted on each call, unlike the QStringLiteral texts.
    return QString::fromUtf8(kProgramUsage);
}

} // namespace lumora::cli
