// The review pages of the open project: the Generate Review command, and the generation that
// other commands run when they have changed what the pages show.

#include "common/fixedtext.h"
#include "common/usermessages.h"
#include "workbench/review/reviewpages.h"
#include "workbench/store/backgroundtask.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/projectchoice.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QProgressBar>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

namespace lumora {

bool UrlPane::GenerateReviews() {
    // A damaged project record names no folder: there is nowhere to write.
    if (projectFolder_.isEmpty())
        return false;
    const QString title = projects_.chosenTitle();
    const ReviewInput input =
        MakeReviewInput(title, projectFolder_, urlRows_.size(), [this](qsizetype row) -> const QByteArray& {
            return urlList_[urlRows_.recordIndex(row)];
        });

    QProgressBar* bar = StatusBar1->progressBar();
    QString error;
    if (lumora::GenerateReviews(
            input, [bar] { bar->setValue(bar->value() + 1); }, &error))
        return true;
    messages_.error(error);
    return false;
}

void UrlPane::GenerateReviewsInBackground(std::function<void()> then) {
    if (projectFolder_.isEmpty()) {
        then();
        return;
    }
    const QString title = projects_.chosenTitle();
    // The pages are made from copies: the records behind the rows in display order, and the list
    // itself, whose records are shared with this thread's list, not copied.
    std::vector<qsizetype> records;
    records.reserve(static_cast<std::size_t>(urlRows_.size()));
    for (qsizetype row = 0; row < urlRows_.size(); ++row)
        records.push_back(urlRows_.recordIndex(row));
    auto error = std::make_shared<QString>();
    RunInBackground(
        this,
        [title, folder = projectFolder_, list = urlList_, records = std::move(records), error] {
            const ReviewInput input = MakeReviewInput(
                title, folder, qsizetype(records.size()),
                [&](qsizetype row) -> const QByteArray& { return list[records[std::size_t(row)]]; });
            return lumora::GenerateReviews(input, {}, error.get());
        },
        [this, error, then = std::move(then)](bool written) {
            if (!written && !shared_.isClosing())
                messages_.error(*error);
            then();
        });
}

void UrlPane::GeneratePreview1Click() {
    if (shared_.isClosing() || !shared_.isIdle() || !projects_.projectChosen())
        return;
    QProgressBar* bar = StatusBar1->progressBar();
    bar->setRange(0, static_cast<int>(std::max<qsizetype>(3 * urlRows_.size(), 1)));
    bar->setValue(0);
    bar->show();
    shared_.LockWindow(); // with the hourglass
    Q_EMIT enablingChanged();
    const bool written = GenerateReviews();
    Q_EMIT projectReselected();
    bar->hide();
    shared_.UnlockWindow();
    Q_EMIT enablingChanged();
    // A page that could not be written has been reported; the window is usable again either way.
    if (written)
        messages_.show(MessageKind::Information, QStringLiteral("Ok!      "), QString());
}

} // namespace lumora
