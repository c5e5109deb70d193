/*
 * Turns a shard into its texts and file paths and reads those texts back. The three parsers differ
 * only in the separator or ending they expect; Split and Number do the checking for them. Since
 * the parsers refuse what the writers would not produce, each shard has one spelling and can be
 * compared by name.
 */
#include "workbench/shards/shard.h"

namespace lumora {

namespace {

// A decimal number without a sign or leading zeros (but "0"), at most kMaxCount.
std::optional<int> Number(QStringView digits) {
    // Seven digits are enough for kMaxCount and keep the sum below within an int: at most
    // 9,999,999.
    if (digits.isEmpty() || digits.size() > 7 || (digits.size() > 1 && digits.front() == u'0'))
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > Shard::kMaxCount)
        return std::nullopt;
    return value;
}

// Cuts at the first separator, so a second one lands in the count and fails as a non-digit.
// "2-of-8" gives index 2 and count 8; "8-of-8" gives nothing. An index below the count also means
// the count is at least 1, which Shard::takes needs for its modulo.
std::optional<Shard> Split(QStringView text, QStringView separator) {
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    const std::optional<int> index = Number(text.left(at));
    const std::optional<int> count = Number(text.mid(at + separator.size()));
    if (!index || !count || *index >= *count)
        return std::nullopt;
    return Shard{*index, *count};
}

} // namespace

QString Shard::name() const {
    return QStringLiteral("%1-of-%2").arg(index).arg(count);
}

QString Shard::text() const {
    return QStringLiteral("%1/%2").arg(index).arg(count);
}

QString Shard::fileName() const {
    return name() + QStringLiteral(".dat");
}

std::optional<Shard> ParseShard(QStringView text) {
    return Split(text, u"/");
}

std::optional<Shard> ShardOfName(QStringView name) {
    return Split(name, u"-of-");
}

std::optional<Shard> ShardOfFileName(QStringView fileName) {
    if (!fileName.endsWith(u".dat"))
        return std::nullopt;
    return ShardOfName(fileName.chopped(4));
}

QString ShardFolder(const QString& projectFolder) {
    return projectFolder + QStringLiteral("/Shards");
}

QString ShardFilePath(const QString& projectFolder, const Shard& shard) {
    return ShardFolder(projectFolder) + u'/' + shard.fileName();
}

QString ShardLockPath(const QString& projectFolder, const Shard& shard) {
    return ShardFolder(projectFolder) + u'/' + shard.name() + QStringLiteral(".lock");
}

QString ShardChangesPath(const QString& projectFolder, const Shard& shard) {
    return ShardFolder(projectFolder) + u'/' + shard.name() + QStringLiteral(".changes.json");
}

} // namespace lumora
