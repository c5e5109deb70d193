#pragma once

#include "workbench/rows/urlrows.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace lumora {

// What a background sort of the URL rows starts from: the rows as they are (a header click), or
// rows built afresh from the list (after records were added).
enum class RowsSource { Current, Rebuilt };

// Sorts the URL rows on a thread of its own, so that sorting a long list never holds the window's
// thread. The sort works on copies: of the rows (a few bytes each) and of the list (its records
// are shared, not copied). The sorted rows come back through the event loop, and only while they
// still fit what they were made from:
// - rows that were rebuilt or sorted meanwhile make the result stale: it is dropped;
// - a list whose records changed meanwhile has the sort made again, from the list as it is now;
// - a newer start drops the sort under way.
class UrlRowsSorter final : public QObject {
    Q_OBJECT
public:
    // Hears the sorted rows, to be adopted as they are, or nothing when the sort was dropped.
    using Done = std::function<void(std::optional<UrlRows> sorted)>;

    // The rows and the list it sorts: read on this object's thread only, when a sort starts and
    // when its result comes back.
    UrlRowsSorter(const UrlRows& rows, const UrlList& list, QObject* parent = nullptr);

    // Sorts by the column (the source order for UrlColumn::None) in that direction; `done` is
    // called from the event loop, unless this object has gone by then.
    void start(RowsSource source, UrlColumn column, bool ascending, Done done);
    // Drops the sort under way; its `done` hears nothing at once.
    void cancel();
    bool busy() const { return pending_ != nullptr; }

private:
    struct Job;
    void run(const std::shared_ptr<Job>& job);
    void landed(const std::shared_ptr<Job>& job);

    const UrlRows& rows_;
    const UrlList& list_;
    std::shared_ptr<Job> pending_;
};

} // namespace lumora
