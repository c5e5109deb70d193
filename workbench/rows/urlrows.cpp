/*
 * Keeps the URL list's display order as small entries, each a record position plus display marks,
 * and produces text, state and sort keys from the records on demand. The caller passes the list to
 * each method that needs records, and it must be the list the entries were made from, so a change
 * of its positions calls for rebuild or dropRecords before rows are read again. httpText lays the
 * marks over the record's status, and row, cellText and state go through it, so they agree.
 * Changes of row set or order raise the generation, by which a background sort sees that its copy
 * is outdated.
 */
#include "workbench/rows/urlrows.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/checker/checkplan.h"
#include "workbench/rows/sortkeys.h"
#include "workbench/store/records.h"

#include <QStringBuilder>
#include <algorithm>

namespace lumora {

namespace {

constexpr qsizetype kIndexWidth = 8;
constexpr qsizetype kStatusTextStart = 54; // 0-based start of UrlRow.StatusText
// Sixteen characters, the full StatusText width, so writing it into a row moves nothing behind it.
const QByteArray kUpdatingText = QByteArrayLiteral(" Updating...    ");
// 54 + 16 + 19 = 89, counted from 0.
constexpr qsizetype kHttpTextStart = kStatusTextStart + 16 + 19; // after StatusText and Captured
constexpr qsizetype kHttpTextWidth = 40;
// The HTTP text of a URL whose last update got no status at all.
const QByteArray kNoStatusText = QByteArrayLiteral("0 ");

QByteArray AddressOf(const QByteArray& record) {
    return Utf8Prefix(TrimValue(ReadUrlField(record, UrlField::Url)), kUrlRowUrlWidth);
}

QByteArray HttpTextOf(const QByteArray& record) {
    return HttpStatusText(ReadUrlField(record, UrlField::HttpStatus));
}

} // namespace

QString UrlColumnCaption(UrlColumn column) {
    switch (column) {
    case UrlColumn::Url:
        return QStringLiteral("URL");
    case UrlColumn::Title:
        return QStringLiteral("Title");
    case UrlColumn::Created:
        return QStringLiteral("Created");
    case UrlColumn::Status:
        return QStringLiteral("URL Status");
    case UrlColumn::Updated:
        return QStringLiteral("Updated");
    case UrlColumn::None:
        break;
    }
    return {};
}

// Compares with the captions the function above gives, so the two can't drift apart; the match is
// exact, case included.
UrlColumn UrlColumnFromCaption(const QString& caption) {
    for (UrlColumn column :
         {UrlColumn::Url, UrlColumn::Title, UrlColumn::Created, UrlColumn::Status, UrlColumn::Updated}) {
        if (UrlColumnCaption(column) == caption)
            return column;
    }
    return UrlColumn::None;
}

// "404 Not Found" is cut to "404" and gives Failed, "200 OK" gives Reached. The mark is tested
// first because a row being worked on may still carry its previous status.
UrlState UrlStateOf(const QByteArray& trimmedHttpText, char activityMark) {
    if (activityMark == '1')
        return UrlState::Updating;
    if (activityMark == '2')
        return UrlState::Probing;
    if (trimmedHttpText.isEmpty())
        return UrlState::NeverProbed;
    const QByteArray code = trimmedHttpText.left(3);
    if ((code != "200" && code != "302") || trimmedHttpText == "0")
        return UrlState::Failed;
    return UrlState::Reached;
}

void UrlRows::rebuild(const UrlList& list) {
    rows_.clear();
    rows_.reserve(static_cast<std::size_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        rows_.push_back({static_cast<qint32>(i), '0'});
    ++generation_;
}

// With gone = {2, 5}, record 3 has one dropped position below it and becomes 2, record 7 becomes
// 5, and record 5 itself goes. The binary search relies on gone being ascending.
void UrlRows::dropRecords(const QList<qsizetype>& gone) {
    std::vector<Entry> kept;
    kept.reserve(rows_.size());
    for (const Entry& entry : rows_) {
        const auto below = std::lower_bound(gone.cbegin(), gone.cend(), qsizetype(entry.record));
        if (below != gone.cend() && *below == entry.record)
            continue;
        // The two flags left out here take their default, false, so no mark outlives the drop.
        kept.push_back({static_cast<qint32>(entry.record - (below - gone.cbegin())), '0'});
    }
    rows_ = std::move(kept);
    ++generation_;
}

void UrlRows::adopt(UrlRows sorted) {
    rows_ = std::move(sorted.rows_);
    // The copy counted its own rebuild and sort, so it may be ahead: rows at 7 and a copy at 9
    // give 10. Going past both keeps a sort started earlier from taking its number for the current
    // one.
    generation_ = std::max(generation_, sorted.generation_) + 1;
}

QByteArray UrlRows::row(qsizetype row, const UrlList& list) const {
    const Entry& entry = rows_[static_cast<std::size_t>(row)];
    QByteArray text = BuildUrlRow(list[entry.record], entry.record);
    // Padding matters: a bare "0 " in place of 40 bytes would shorten the row by 38 and shift
    // every later field.
    if (entry.unanswered || entry.cleared || entry.activity == '2')
        text.replace(kHttpTextStart, kHttpTextWidth, httpText(row, list).leftJustified(kHttpTextWidth, ' '));
    if (entry.activity != '0') {
        // Flag positions count from 1, byte offsets from 0.
        text[static_cast<int>(UrlFlag::ActivityMark) - 1] = entry.activity;
        if (entry.activity == '1')
            text.replace(kStatusTextStart, kUpdatingText.size(), kUpdatingText);
    }
    return text;
}

QByteArray UrlRows::cellText(qsizetype row, UrlColumn column, const UrlList& list) const {
    const QByteArray& record = list[recordIndex(row)];
    switch (column) {
    case UrlColumn::Url:
        return AddressOf(record);
    case UrlColumn::Title:
        return TrimValue(ReadUrlField(record, UrlField::PageTitle));
    case UrlColumn::Created:
        return TrimValue(ReadUrlField(record, UrlField::Created));
    case UrlColumn::Status:
        return TrimValue(httpText(row, list));
    case UrlColumn::Updated:
        return TrimValue(ReadUrlField(record, UrlField::Updated));
    case UrlColumn::None:
        break;
    }
    return {};
}

QByteArray UrlRows::key(qsizetype row, const UrlList& list) const {
    return TrimValue(ReadUrlField(list[recordIndex(row)], UrlField::Key));
}

UrlState UrlRows::state(qsizetype row, const UrlList& list) const {
    return UrlStateOf(TrimValue(httpText(row, list)), activityMark(row));
}

// The order decides when several marks are set: probing hides a cleared status, and cleared hides
// an unanswered one.
QByteArray UrlRows::httpText(qsizetype row, const UrlList& list) const {
    const Entry& entry = rows_[static_cast<std::size_t>(row)];
    if (entry.activity == '2')
        return CheckingHttpText();
    // Trimmed, these spaces are empty, so the row's state becomes NeverProbed whatever status the
    // record holds.
    if (entry.cleared)
        return QByteArray(kHttpTextWidth, ' ');
    const QByteArray& record = list[entry.record];
    // A status in the record wins over the mark. Without one, "0 " makes the state Failed, where
    // an empty text would make it NeverProbed.
    if (entry.unanswered && TrimValue(ReadUrlField(record, UrlField::HttpStatus)).isEmpty())
        return kNoStatusText;
    return HttpTextOf(record);
}

qsizetype UrlSortKeyWidth(UrlColumn column) {
    switch (column) {
    case UrlColumn::Url:
        return kUrlRowUrlWidth + kIndexWidth;
    case UrlColumn::Title:
        return 256 + kIndexWidth;
    case UrlColumn::Status:
        return 40 + kIndexWidth;
    case UrlColumn::Created:
    case UrlColumn::Updated:
        return 16 + kIndexWidth;
    case UrlColumn::None:
        break;
    }
    return kIndexWidth;
}

void AddUrlSortKey(SortKeys& keys, const QByteArray& record, qsizetype recordIndex, UrlColumn column) {
    switch (column) {
    case UrlColumn::Url: {
        // The row's address: trimmed, at most 512 bytes of whole characters.
        keys.add(AddressOf(record), true, recordIndex);
        return;
    }
    case UrlColumn::Title:
        keys.add(UrlFieldView(record, UrlField::PageTitle), true, recordIndex);
        return;
    case UrlColumn::Status:
        // Read from the record, not through httpText, so the display marks have no influence on
        // the order.
        keys.add(HttpTextOf(record), true, recordIndex);
        return;
    case UrlColumn::Created:
    case UrlColumn::Updated: {
        const UrlField field = column == UrlColumn::Created ? UrlField::Created : UrlField::Updated;
        keys.add(TimeStampSortKey(UrlFieldView(record, field).toByteArray()), false, recordIndex);
        return;
    }
    case UrlColumn::None:
        break;
    }
    // With no text part, the index alone orders the records.
    keys.add({}, false, recordIndex);
}

// Runs a single record through the same steps as a sort, so the result is the key that sort
// compares.
QByteArray UrlSortKey(const QByteArray& record, qsizetype recordIndex, UrlColumn column) {
    SortKeys keys(UrlSortKeyWidth(column) - kIndexWidth, 1);
    AddUrlSortKey(keys, record, recordIndex, column);
    return keys.key(0);
}

void UrlRows::sort(UrlColumn column, bool ascending, const UrlList& list) {
    // The order stands and the generation stays, so rows just rebuilt remain in list order.
    if (column == UrlColumn::None)
        return;
    SortKeys keys(UrlSortKeyWidth(column) - kIndexWidth, rows_.size());
    for (const Entry& entry : rows_)
        AddUrlSortKey(keys, list[entry.record], entry.record, column);
    std::vector<Entry> sorted;
    sorted.reserve(rows_.size());
    // Whole entries move, so each mark stays with its record.
    for (std::size_t position : keys.order(ascending))
        sorted.push_back(rows_[position]);
    rows_ = std::move(sorted);
    ++generation_;
}

qsizetype UrlRows::rowOfRecord(qsizetype record) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [record](const Entry& entry) { return entry.record == record; });
    return found == rows_.end() ? -1 : qsizetype(found - rows_.begin());
}

// Reads records row by row until one fits, so the cost grows with the list; the first in display
// order wins. Stored keys are trimmed before comparing, so a key passed with outer spaces finds
// nothing.
qsizetype UrlRows::find(const QByteArray& key, const UrlList& list) const {
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < size(); ++i) {
        if (this->key(i, list) == key)
            return i;
    }
    return -1;
}

} // namespace lumora
