#pragma once

#include "workbench/store/recordlist.h"

#include <QString>
#include <vector>

// The rows of the URL list, in display order. A row is the UrlRow of its record, built when it is
// asked for, plus the one thing a record never holds: the activity mark of a URL that an update
// run or the URL checker is working on.
namespace lumora {

// The kinds of column the URL list can show; the numbers are those of the settings.
enum class UrlColumn { None = 0, Url = 1, Title = 2, Created = 3, Status = 4, Updated = 5 };

QString UrlColumnCaption(UrlColumn column);
UrlColumn UrlColumnFromCaption(const QString& caption);

// The state image of a row, numbered as in the list's image set.
enum class UrlState { Updating = 2, NeverProbed = 3, Reached = 4, Failed = 5, Probing = 8 };

// From the trimmed HttpText and the activity mark: a globe for 200 and 302, a red dot for any other
// status and for "0", a grey dot when never probed; the arrows while updating ('1') and the
// magnifier while probing ('2') take precedence.
UrlState UrlStateOf(const QByteArray& trimmedHttpText, char activityMark);

class UrlRows {
public:
    // One row per record of the list, in list order, all idle.
    void rebuild(const UrlList& list);
    void clear() {
        rows_.clear();
        ++generation_;
    }
    // Counts the changes of which rows there are and of their order (rebuild, clear, sort): a sort
    // made from a copy of the rows fits them only while it is unchanged.
    quint64 generation() const { return generation_; }
    // Takes the rows of `sorted`, a sorted copy of these rows, as they are now.
    void adopt(UrlRows sorted);
    // The records at these positions (ascending) have left the list: their rows go, the others
    // keep their order, name their records' new positions and are idle, as after a rebuild.
    void dropRecords(const QList<qsizetype>& gone);

    qsizetype size() const { return static_cast<qsizetype>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }

    // The record position behind a display row.
    qsizetype recordIndex(qsizetype row) const { return rows_[static_cast<std::size_t>(row)].record; }
    char activityMark(qsizetype row) const { return rows_[static_cast<std::size_t>(row)].activity; }
    // '1' marks a URL being updated (its status text reads " Updating..."), '2' one being probed,
    // '0' idle.
    void setActivityMark(qsizetype row, char mark) { rows_[static_cast<std::size_t>(row)].activity = mark; }
    // An update that got no HTTP status at all shows "0 " as the row's HTTP text (the record keeps
    // its empty status) until the list is rebuilt.
    void setUnanswered(qsizetype row, bool unanswered) {
        rows_[static_cast<std::size_t>(row)].unanswered = unanswered;
    }
    // A check that ended while the URL was being checked leaves its row with an empty HTTP text
    // (the record keeps its status) until the row's next result or the next rebuild.
    void setStatusCleared(qsizetype row, bool cleared) {
        rows_[static_cast<std::size_t>(row)].cleared = cleared;
    }
    // The row's HTTP text: the status and its reason phrase, or "  Checking..." while the URL is
    // being checked.
    QByteArray httpText(qsizetype row, const UrlList& list) const;

    // The full UrlRow text of a display row.
    QByteArray row(qsizetype row, const UrlList& list) const;

    // The trimmed text of one cell, straight from the record.
    QByteArray cellText(qsizetype row, UrlColumn column, const UrlList& list) const;
    QByteArray key(qsizetype row, const UrlList& list) const;
    UrlState state(qsizetype row, const UrlList& list) const;

    void sort(UrlColumn column, bool ascending, const UrlList& list);
    // The display row of the URL with this key, or -1.
    qsizetype find(const QByteArray& key, const UrlList& list) const;
    // The display row of the record at this position of the list, or -1; reads no record.
    qsizetype rowOfRecord(qsizetype record) const;

private:
    struct Entry {
        qint32 record;
        char activity;
        bool unanswered = false;
        bool cleared = false;
    };
    std::vector<Entry> rows_;
    quint64 generation_ = 0;
};

// The sort key of a record: its lower-cased address (512), title (256) or status text (40), or a
// time stamp's sort key (16), followed by the 8-character record index.
QByteArray UrlSortKey(const QByteArray& record, qsizetype recordIndex, UrlColumn column);
qsizetype UrlSortKeyWidth(UrlColumn column);

} // namespace lumora
