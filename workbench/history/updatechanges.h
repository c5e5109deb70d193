#pragma once

#include "workbench/history/historyindex.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// What the last update run changed: History/changes.json, written at the end of every run (also
// one that changed nothing) and removed by one with the history off, read by `lumora changes`,
// the changes page and the URL list's marks.
namespace lumora {

struct ChangedUrl {
    QByteArray key;
    QByteArray captured; // the new capture's time stamp
    CaptureChange change;
    QString keptFolder; // the earlier capture's folder under History/<key>; empty when not kept
    QByteArray url;
    QByteArray title;
};

struct UpdateChanges {
    QString run;         // ISO 8601 time the run began; empty when no run has been recorded
    qint64 compared = 0; // URLs whose earlier capture was compared with the new one
    QList<ChangedUrl> changed;
};

inline constexpr char kUpdateChangesFile[] = "changes.json";

// The keys of the changed URLs.
QSet<QByteArray> ChangedKeys(const UpdateChanges& changes);

// A missing or damaged file gives an empty record (a damaged one is renamed aside, as the index).
UpdateChanges ReadUpdateChanges(const QString& projectFolder, QString* renamedTo = nullptr);
bool WriteUpdateChanges(const QString& projectFolder, const UpdateChanges& changes);
// History/changes.json of the project.
QString UpdateChangesPath(const QString& projectFolder);
// Removes the record of the last run (and the History folder when nothing else is in it); true when
// no record is left.
bool RemoveUpdateChanges(const QString& projectFolder);
// The same record in a file of its own (a shard's part of a split update).
UpdateChanges ReadUpdateChangesFile(const QString& path, QString* renamedTo = nullptr);
bool WriteUpdateChangesFile(const QString& path, const UpdateChanges& changes);

// The record of one update split into shards: the shards' records in one, each URL once (its
// latest capture), the run's time the earliest.
UpdateChanges JoinUpdateChanges(const QList<UpdateChanges>& parts);

} // namespace lumora
