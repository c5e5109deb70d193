#pragma once

#include <QString>
#include <QStringList>

namespace lumora::test {

// Runs the completion function of cli/completion/ in a real shell for one command line and returns
// what it offers, sorted. The words are as the shell hands them to the function (quotes and
// backslashes as typed); the cursor is at the end of the last word. "lumora" resolves to the
// program of this build.
QStringList BashCompletions(const QStringList& words);
// zsh: the function runs with the completion system's builtins replaced by stand-ins that print
// what would be offered (compadd filters by the typed prefix as zsh does; _files and _directories
// print "<files>" and "<directories>").
QStringList ZshCompletions(const QStringList& words);

} // namespace lumora::test
