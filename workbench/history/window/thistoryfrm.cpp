/*
 * Shows a URL's captures in a list and compares two of them without blocking the window. List
 * selection, the two combo boxes and compare() all lead to choicesChanged(), which starts a
 * CompareCaptures job on the global thread pool. The job's result is queued back to the GUI
 * thread, where showComparison() fills the pictures, the diff and the summary. A generation
 * counter, touched only in the GUI thread, lets the newest request win however the jobs finish.
 * Row numbers in the model and indexes in both combo boxes mean the same capture.
 */
#include "workbench/history/window/thistoryfrm.h"

#include "common/fixedtext.h"
#include "workbench/store/records.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QThreadPool>
#include <QVBoxLayout>

namespace lumora {

namespace {

// Pictures wider than this are shown scaled down (side by side: each).
constexpr int kSideBySideWidth = 480;
constexpr int kOverlayWidth = 900;

// Narrower images keep their size, wider ones keep their proportions: 1920 x 1080 shown at 480
// becomes 480 x 270. A null image gives a null pixmap.
QPixmap Shown(const QImage& image, int width) {
    if (image.isNull())
        return {};
    const QImage scaled =
        image.width() > width ? image.scaledToWidth(width, Qt::SmoothTransformation) : image;
    return QPixmap::fromImage(scaled);
}

QLabel* PictureLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setText(QStringLiteral("No screenshot"));
    return label;
}

} // namespace

THistoryFrm::THistoryFrm(const QString& projectFolder, const QByteArray& urlRecord, QWidget* parent)
    : QDialog(parent), model_(this) {
    setWindowTitle(QStringLiteral("History - ") +
                   QString::fromUtf8(TrimValue(ReadUrlField(urlRecord, UrlField::Url))));
    // The dialog deletes itself when closed, so it must be created with new, and a comparison may
    // still be running when it goes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before buildLayout(), which fills the combo boxes from the model and adds a label
    // only if problem_ has been set.
    model_.setCaptures(ListCaptures(projectFolder, urlRecord, &problem_));
    buildLayout();
    // Row 0 is the current capture and higher rows are older, so this opens with the latest
    // change.
    if (model_.rowCount() > 1)
        compare(1, 0);
    else
        summary_->setText(QStringLiteral("No earlier capture has been kept for this URL."));
}

void THistoryFrm::buildLayout() {
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    list_ = new QTableView(this);
    list_->setModel(&model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->horizontalHeader()->setSectionResizeMode(CaptureListModel::Title, QHeaderView::Stretch);
    list_->setColumnWidth(CaptureListModel::Time, 190);
    list_->setMaximumHeight(170);

    auto* choices = new QHBoxLayout;
    earlier_ = new QComboBox(this);
    later_ = new QComboBox(this);
    for (const ListedCapture& capture : model_.captures()) {
        earlier_->addItem(CaptureListModel::TimeText(capture));
        later_->addItem(CaptureListModel::TimeText(capture));
    }
    viewChoice_ = new QComboBox(this);
    viewChoice_->addItems({QStringLiteral("Side by side"), QStringLiteral("One over the other")});
    choices->addWidget(new QLabel(QStringLiteral("Compare"), this));
    choices->addWidget(earlier_);
    choices->addWidget(new QLabel(QStringLiteral("with"), this));
    choices->addWidget(later_);
    choices->addSpacing(16);
    choices->addWidget(viewChoice_);
    choices->addStretch(1);
    summary_ = new QLabel(this);

    pictures_ = new QStackedWidget(this);
    auto* sideBySide = new QWidget(pictures_);
    auto* pair = new QHBoxLayout(sideBySide);
    beforePicture_ = PictureLabel(sideBySide);
    afterPicture_ = PictureLabel(sideBySide);
    pair->addWidget(beforePicture_);
    pair->addWidget(afterPicture_);
    pair->addStretch(1);
    overlayPicture_ = PictureLabel(pictures_);
    // The page order must match the entries of viewChoice_, whose index is used directly as the
    // page number; setView() and view() rely on it too.
    pictures_->addWidget(sideBySide);
    pictures_->addWidget(overlayPicture_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(pictures_);
    scroll->setWidgetResizable(true);
    diff_ = new QTextBrowser(this);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(scroll);
    split->addWidget(diff_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({400, 160});
    layout->addWidget(list_);
    layout->addLayout(choices);
    layout->addWidget(summary_);
    layout->addWidget(split, 1);
    if (!problem_.isEmpty())
        layout->addWidget(new QLabel(problem_, this));

    // Connected only after the boxes are filled: the first item added moves the current index from
    // -1 to 0, which would otherwise start a comparison during construction.
    connect(earlier_, &QComboBox::currentIndexChanged, this, &THistoryFrm::choicesChanged);
    connect(later_, &QComboBox::currentIndexChanged, this, &THistoryFrm::choicesChanged);
    connect(viewChoice_, &QComboBox::currentIndexChanged, this,
            [this](int index) { pictures_->setCurrentIndex(index); });
    // Choosing a capture in the list compares it with the one before it.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The oldest row has nothing before it to compare with. With three captures, row 1
                // compares 2 with 1, while row 2 fails the test (3 < 3) and leaves the view as it
                // is.
                if (current.isValid() && current.row() + 1 < model_.rowCount())
                    compare(current.row() + 1, current.row());
            });
}

// Signals are blocked while both boxes are set; otherwise each change would start its own
// comparison, the first with a mismatched pair. The one call at the end replaces them.
void THistoryFrm::compare(int earlierRow, int laterRow) {
    const QSignalBlocker blockEarlier(earlier_);
    const QSignalBlocker blockLater(later_);
    earlier_->setCurrentIndex(earlierRow);
    later_->setCurrentIndex(laterRow);
    choicesChanged();
}

void THistoryFrm::choicesChanged() {
    const qsizetype older = earlier_->currentIndex();
    const qsizetype newer = later_->currentIndex();
    const QList<ListedCapture>& captures = model_.captures();
    // A combo box without a selection has index -1.
    if (older < 0 || newer < 0 || older >= captures.size() || newer >= captures.size())
        return;
    summary_->setText(QStringLiteral("Comparing..."));
    // Running jobs are not cancelled, only outdated. If request 1 finishes after request 2 was
    // made, it carries 1 while generation_ is 2, and its result is dropped.
    const int generation = ++generation_;
    QPointer<THistoryFrm> self(this);
    // The job gets its own copies of both captures and does not touch the window, which may be
    // closed meanwhile.
    QThreadPool::globalInstance()->start([self, generation, from = captures[older], to = captures[newer]] {
        CaptureComparison result = CompareCaptures(from, to);
        // Posted to the application object rather than the window, because that object outlives
        // the dialog; the lambda then runs in the GUI thread, where testing self and using it
        // cannot be interrupted by the window's deletion.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, result = std::move(result)] {
                if (self && generation == self->generation_)
                    self->showComparison(result);
            },
            Qt::QueuedConnection);
    });
}

void THistoryFrm::showComparison(const CaptureComparison& comparison) {
    // Keeps the images at full size for comparison(); the labels get reduced copies.
    comparison_ = comparison;
    beforePicture_->setPixmap(Shown(comparison.before, kSideBySideWidth));
    afterPicture_->setPixmap(Shown(comparison.after, kSideBySideWidth));
    overlayPicture_->setPixmap(Shown(comparison.overlay, kOverlayWidth));
    diff_->setHtml(comparison.diffHtml);
    // imageChange is a fraction, so 0.0312 is shown as 3.12.
    summary_->setText(QStringLiteral("Text: +%1 / -%2 lines; %3 % of the screenshot changed, in %4 region(s)")
                          .arg(comparison.change.textAdded)
                          .arg(comparison.change.textRemoved)
                          .arg(comparison.change.imageChange * 100.0, 0, 'f', 2)
                          .arg(comparison.change.regions.size()));
    // Emitted last, so a receiver already finds the new state in comparison() and diffText().
    Q_EMIT comparisonShown();
}

// Goes through the combo box, whose signal switches the page, so the choice and the picture shown
// stay in step.
void THistoryFrm::setView(View view) {
    viewChoice_->setCurrentIndex(view == View::Overlay ? 1 : 0);
}

THistoryFrm::View THistoryFrm::view() const {
    return pictures_->currentIndex() == 1 ? View::Overlay : View::SideBySide;
}

QString THistoryFrm::diffText() const {
    return diff_->toPlainText();
}

} // namespace lumora
