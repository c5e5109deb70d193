#include "workbench/history/linediff.h"

#include <git2.h>

namespace lumora {

namespace {

// libgit2 keeps global state that is set up once per process and never torn down.
void EnsureLibrary() {
    static const int once = git_libgit2_init();
    (void)once;
}

int CountLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* line, void* payload) {
    auto* changes = static_cast<LineChanges*>(payload);
    if (line->origin == GIT_DIFF_LINE_ADDITION)
        ++changes->added;
    else if (line->origin == GIT_DIFF_LINE_DELETION)
        ++changes->removed;
    return 0;
}

} // namespace

LineChanges CountLineChanges(const QByteArray& before, const QByteArray& after) {
    LineChanges changes;
    if (before == after)
        return changes;
    EnsureLibrary();
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // Page texts are text even where they hold bytes that look binary.
    options.flags = GIT_DIFF_FORCE_TEXT;
    git_diff_buffers(before.constData(), size_t(before.size()), nullptr, after.constData(),
                     size_t(after.size()), nullptr, &options, nullptr, nullptr, nullptr, CountLine, &changes);
    return changes;
}

QByteArray UnifiedLineDiff(const QByteArray& before, const QByteArray& after, const QByteArray& beforeName,
                           const QByteArray& afterName) {
    if (before == after)
        return {};
    EnsureLibrary();
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    options.flags = GIT_DIFF_FORCE_TEXT;
    options.context_lines = 3;
    git_patch* patch = nullptr;
    if (git_patch_from_buffers(&patch, before.constData(), size_t(before.size()), beforeName.constData(),
                               after.constData(), size_t(after.size()), afterName.constData(), &options) != 0)
        return {};
    git_buf buffer = GIT_BUF_INIT;
    QByteArray text;
    if (git_patch_to_buf(&buffer, patch) == 0)
        text = QByteArray(buffer.ptr, qsizetype(buffer.size));
    git_buf_dispose(&buffer);
    git_patch_free(patch);
    // The patch begins with a "diff --git" line and names the sides a/ and b/: a plain unified
    // diff starts at its "---" line.
    const qsizetype start = text.indexOf("\n--- ");
    if (start < 0)
        return text;
    const qsizetype firstEnd = text.indexOf('\n', start + 1);
    const qsizetype secondEnd = firstEnd < 0 ? -1 : text.indexOf('\n', firstEnd + 1);
    if (secondEnd < 0)
        return text.mid(start + 1);
    QByteArray unified("--- ");
    unified.append(beforeName).append("\n+++ ").append(afterName).append(text.mid(secondEnd));
    return unified;
}

} // namespace lumora
