// The --help texts.
#include "cli/clioptions.h"

namespace lumora::cli {

namespace {

const char* const kProgramUsage = R"(Usage: lumora [--data DIR] [--wait] [--json] COMMAND [ARGUMENTS]

The work of the workbench kvt from the command line, on the same data folder.

Commands:
  projects                               list the projects (number, title, URLs, created, updated)
  new TITLE [--description TEXT]         create a project
  add PROJECT URL... | add PROJECT -     add addresses, from the arguments or one a line on stdin
  import PROJECT FILE...                 import the links of HTML, MHT or text files
  update PROJECT [--threads N] [--failed-only | --not-ok | --selected KEY...] [--shard K/N]
                                         capture the pages of the project's URLs
  merge PROJECT [--shards N]             fold the results of an update's shards into the project
  check PROJECT [--threads N]            check the HTTP status of the project's URLs
  review PROJECT [--style simple|gallery|granite]
                                         write the project's three review pages
  export PROJECT --format png|jpg|gif|bmp|emf --to DIR
                                         write every screenshot of the project into DIR

PROJECT is a project's number (as "lumora projects" shows it) or its title.

Options:
  --data DIR   the data folder (kvt.ini, Projects/, TMP/); by default the one kvt uses
  --wait       when kvt or another lumora holds the data folder, wait for it instead of ending
  --json       one JSON object a line on stdout: one per URL and a summary at the end
  -h, --help   this text, or a command's text: lumora COMMAND --help

On a terminal, update, check and export show a progress line on stderr.

Exit status:
  0  everything was done and every URL went well
  1  some URLs failed, the run was stopped (SIGINT, SIGTERM), or a file could not be written
  2  bad usage or bad input (unknown project, ambiguous title, not a data folder, bad
     addresses): nothing was changed
  3  the data folder is in use by kvt or another lumora (a command that writes; see --wait)
)";

} // namespace

QString UsageText(const QString& command) {
    if (command == u"projects")
        return QStringLiteral(
            "Usage: lumora projects [--json]\n\n"
            "Lists the projects in the order of the workbench's project list: number, title, number\n"
            "of URLs, created and updated (tab-separated). Reads only: works beside a running kvt.\n");
    if (command == u"new")
        return QStringLiteral(
            "Usage: lumora new TITLE [--description TEXT]\n\n"
            "Creates a project and prints its number. A title that another project has is refused.\n"
            "A data folder that does not exist yet (or is empty) is set up as kvt would set it up.\n");
    if (command == u"add")
        return QStringLiteral(
            "Usage: lumora add PROJECT URL...\n       lumora add PROJECT - < FILE\n\n"
            "Adds the addresses to the project, saved in one go. With \"-\" they are read from stdin,\n"
            "one a line; empty lines are skipped. Spaces and control characters around an address are\n"
            "removed. Only addresses that begin with http://, https://, ftp://, gopher://, res:// or\n"
            "file:// are taken: any other line is reported with its line number and nothing is added\n"
            "(exit status 2). An address the project already holds, or one given twice, is added\n"
            "once. Input that would make the URL list larger than the workbench opens (1 GiB of\n"
            "records, about 700,000 URLs) is refused the same way.\n");
    if (command == u"import")
        return QStringLiteral(
            "Usage: lumora import PROJECT FILE...\n\n"
            "Imports the links of each file as the workbench's Import URL from File does: .htm and\n"
            ".html as HTML, .mht as a web archive, anything else as text. All files are read first;\n"
            "the new URLs are then saved in one go. A file that cannot be read changes nothing.\n");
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
            "commands are kept out while they run (status 3, or --wait), as a shard is while one of\n"
            "those runs.\n"
            "SIGINT or SIGTERM stops the run as the Stop button does: busy workers are told to quit\n"
            "and the results so far are saved (exit status 1). The workers' messages are appended to\n"
            "TMP/qzupdate.log in the data folder, a shard's to TMP/qzupdate-K-of-N.log (kvt empties TMP\n"
            "when it closes).\n");
    if (command == u"merge")
        return QStringLiteral(
            "Usage: lumora merge PROJECT [--shards N]\n\n"
            "Folds the result files that lumora update --shard K/N left in Projects/<number>/Shards/\n"
            "into the project's urls.dat: a result replaces the project's one for its URL unless the\n"
            "URL was updated later in the project; results of URLs removed from the project meanwhile\n"
            "are dropped. Then it stamps the project's update time, writes its review pages and\n"
            "removes the merged files; merging again changes nothing. Shards without a result file\n"
            "(those of 0 to N-1 with --shards N, otherwise those the files' names lead one to expect)\n"
            "and damaged files (kept aside as K-of-N.dat.damaged-DATE, what could be read is merged)\n"
            "end with exit status 1. While a shard still runs, merge ends with status 3 (or waits for\n"
            "the shards with --wait).\n");
    if (command == u"check")
        return QStringLiteral(
            "Usage: lumora check PROJECT [--threads N]\n\n"
            "Asks every URL of the project for its HTTP status, as the workbench's Check URL does,\n"
            "with up to N (1 to 10, default 10) requests at a time. 200 and 302 count as reached,\n"
            "anything else as failed (exit status 1). SIGINT or SIGTERM stops the check; the\n"
            "statuses so far are saved.\n");
    if (command == u"review")
        return QStringLiteral(
            "Usage: lumora review PROJECT [--style simple|gallery|granite]\n\n"
            "Writes the project's three review pages (preview1.html, preview2.html, preview3.html)\n"
            "and prints the path of the page of the style given (the settings' style by default).\n");
    if (command == u"export")
        return QStringLiteral(
            "Usage: lumora export PROJECT --format png|jpg|gif|bmp|emf --to DIR\n\n"
            "Writes the screenshot of every URL that has one into DIR (made when missing) as\n"
            "KEY.FORMAT, in the same formats as the workbench's Save to File. URLs without a\n"
            "screenshot are skipped; a screenshot that cannot be read or written counts as failed.\n"
            "Reads only from the data folder: works beside a running kvt.\n");
    return QString::fromUtf8(kProgramUsage);
}

} // namespace lumora::cli
