#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace lumora {

// One shard of a project's update: the rows whose position in the URL list (display order),
// taken modulo `count`, is `index`.
struct Shard {
    // Beyond this a split makes no sense for a list of at most about 700,000 URLs.
    static constexpr int kMaxCount = 1'000'000;

    int index = 0;
    int count = 1;

    bool takes(qsizetype row) const { return row % count == index; }
    // "K-of-N": the shard's name in file names and the worker slots' names.
    QString name() const;
    // "K/N", as the command line takes it.
    QString text() const;
    // "K-of-N.dat"
    QString fileName() const;

    friend bool operator==(const Shard&, const Shard&) = default;
};

// "K/N" with 0 <= K < N <= kMaxCount, decimal digits only; nothing for anything else.
std::optional<Shard> ParseShard(QStringView text);
// The shard of a result file's name "K-of-N.dat" (digits without leading zeros, as fileName()
// writes them); nothing for any other name.
std::optional<Shard> ShardOfFileName(QStringView fileName);
// The shard of a name "K-of-N"; nothing for any other text.
std::optional<Shard> ShardOfName(QStringView name);

// The folder of a project's shard result files: "<project folder>/Shards".
QString ShardFolder(const QString& projectFolder);
QString ShardFilePath(const QString& projectFolder, const Shard& shard);
// The lock a shard holds while it runs: "<project folder>/Shards/K-of-N.lock".
QString ShardLockPath(const QString& projectFolder, const Shard& shard);
// What the shard's run changed, for the merge to fold into the project's record of the update:
// "<project folder>/Shards/K-of-N.changes.json".
QString ShardChangesPath(const QString& projectFolder, const Shard& shard);

} // namespace lumora
