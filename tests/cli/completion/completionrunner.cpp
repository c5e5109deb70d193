#include "tests/cli/completion/completionrunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace lumora::test {

namespace {

using namespace Qt::Literals::StringLiterals;

QStringList Completions(const QString& shell, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_s, QFileInfo(u"" LUMORA_PROGRAM ""_s).absolutePath() + u':' +
                                      environment.value(u"PATH"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.start(shell, arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << shell.toStdString() << " did not start";
        return {};
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << shell.toStdString() << " did not finish";
        process.kill();
        process.waitForFinished();
    }
    const QByteArray errors = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    QStringList offered = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

} // namespace

QStringList BashCompletions(const QStringList& words) {
    const QString script = uR"(source "$0"
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_lumora lumora "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}")"_s;
    return Completions(u"bash"_s, QStringList{u"--norc"_s, u"--noprofile"_s, u"-c"_s, script,
                                              u"" LUMORA_SOURCE_DIR "/cli/completion/lumora.bash"_s} +
                                      words);
}

QStringList ZshCompletions(const QStringList& words) {
    const QString script = uR"(file=$1
shift
compadd() {
  local -a a
  a=("$@")
  while (( $#a )) && [[ $a[1] != -- ]]; do
    [[ $a[1] == -[SPpIiJVX] ]] && shift a
    shift a
  done
  (( $#a )) && shift a
  local w
  for w in $a; do
    [[ ${w[1,${#PREFIX}]} == "$PREFIX" ]] && print -r -- $w
  done
  return 0
}
compset() {
  if [[ $1 == -P && $PREFIX == *=* ]]; then
    PREFIX=${PREFIX#*=}
    return 0
  fi
  return 1
}
_files() { print -r -- '<files>' }
_directories() { print -r -- '<directories>' }
words=("$@")
CURRENT=$#words
PREFIX=${(Q)words[CURRENT]}
source $file)"_s;
    return Completions(u"zsh"_s, QStringList{u"-f"_s, u"-c"_s, script, u"zsh"_s,
                                             u"" LUMORA_SOURCE_DIR "/cli/completion/_lumora"_s} +
                                     words);
}

} // namespace lumora::test
