#include "workbench/rows/rowssorter.h"

#include "workbench/store/backgroundtask.h"

#include <utility>

namespace lumora {

struct UrlRowsSorter::Job {
    RowsSource source;
    UrlColumn column;
    bool ascending;
    Done done;
    // What the sort was made from, as this thread saw it when the sort started.
    quint64 generation = 0;
    UrlList list;
    // Written by the sort's thread before its answer is posted, read here after it.
    UrlRows sorted;
};

UrlRowsSorter::UrlRowsSorter(const UrlRows& rows, const UrlList& list, QObject* parent)
    : QObject(parent), rows_(rows), list_(list) {
}

void UrlRowsSorter::start(RowsSource source, UrlColumn column, bool ascending, Done done) {
    cancel();
    auto job = std::make_shared<Job>();
    job->source = source;
    job->column = column;
    job->ascending = ascending;
    job->done = std::move(done);
    pending_ = job;
    run(job);
}

void UrlRowsSorter::cancel() {
    if (!pending_)
        return;
    const Done done = std::exchange(pending_, nullptr)->done;
    if (done)
        done(std::nullopt);
}

void UrlRowsSorter::run(const std::shared_ptr<Job>& job) {
    job->generation = rows_.generation();
    job->list = list_;
    UrlRows rows = job->source == RowsSource::Current ? rows_ : UrlRows();
    RunInBackground(
        this,
        [job, rows = std::move(rows)]() mutable {
            const UrlList& list = job->list;
            if (job->source == RowsSource::Rebuilt)
                rows.rebuild(list);
            rows.sort(job->column, job->ascending, list);
            job->sorted = std::move(rows);
            return true;
        },
        [this, job](bool) { landed(job); });
}

void UrlRowsSorter::landed(const std::shared_ptr<Job>& job) {
    if (job != pending_)
        return; // dropped or superseded meanwhile
    if (rows_.generation() != job->generation) {
        cancel();
        return;
    }
    // A write to the list since the start has detached it from the copy the sort read.
    if (list_.constData() != job->list.constData() || list_.size() != job->list.size()) {
        run(job);
        return;
    }
    pending_ = nullptr;
    job->list = UrlList();
    if (job->done)
        job->done(std::move(job->sorted));
}

} // namespace lumora
