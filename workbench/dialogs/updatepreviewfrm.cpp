/*
 * Turns the clicks and option boxes of an update run into signals and getters, and shows the
 * counts it is given. A run is expected to call startProgress once and then advanceProgress for
 * each finished item, which work on the shared total_ and position_. running_ decides which
 * controls are enabled and whether reject() may close the dialog. Closing while idle empties the
 * progress, so the next show starts clean.
 */
#include "workbench/dialogs/updatepreviewfrm.h"

#include "workbench/dialogs/updateprogress.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora {
namespace {

// These bounds serve both the spin box and setThreadCount().
constexpr int kFewestThreads = 1;
constexpr int kMostThreads = 10;

// A spin box whose text cannot be typed into: the count changes by its arrows (and the arrow
// keys) only, and its text box is the dialog's Edit1. It looks as a read-only box does on the
// desktop: the window's colour behind the number and no text cursor over it.
class ThreadSpinBox final : public QSpinBox {
public:
    explicit ThreadSpinBox(QWidget* parent) : QSpinBox(parent) {
        setRange(kFewestThreads, kMostThreads);
        setWrapping(false);
        setValue(kFewestThreads);
        // Only the inner text box is read-only. Making the whole spin box read-only would switch
        // off its arrows too.
        lineEdit()->setReadOnly(true);
        lineEdit()->setCursor(Qt::ArrowCursor);
        QPalette readOnly = palette();
        // All three groups are set, so the colour stays the same when the window loses the focus
        // or the box is disabled.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            readOnly.setColor(group, QPalette::Base, readOnly.color(group, QPalette::Window));
        setPalette(readOnly);
    }
    // lineEdit() is protected in Qt's spin box, so the subclass has to hand it out.
    QLineEdit* edit() const { return lineEdit(); }
};

QPushButton* makeButton(const QString& caption, const QString& hint, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setToolTip(hint);
    // Enter in the dialog must not start or stop a run by itself.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TUpdatePreviewFrm::TUpdatePreviewFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Update Project:"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    // Not modal, so the application's other windows stay usable during a run.
    setModal(false);

    CheckBox1 = new QCheckBox(QStringLiteral("Start from Selected URL"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Update Selected"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("Minimize to Tray"), this);
    Label1 = new QLabel(QStringLiteral("Threads:"), this);
    // Held by its own type for a moment because edit() exists only there. The spin box owns the
    // text box that Edit1 points to.
    auto* spin = new ThreadSpinBox(this);
    UpDown1 = spin;
    Edit1 = spin->edit();
    Btn1 = makeButton(QStringLiteral("  Update       "), QStringLiteral("Start Update Process"), this);
    Btn2 = makeButton(QStringLiteral("     Stop         "), QStringLiteral("Stop Update Process"), this);
    Btn3 = makeButton(QStringLiteral("Update Not Ok"),
                      QStringLiteral("Update every URL whose last update did not end Ok"), this);

    GroupBox1 = new QGroupBox(QStringLiteral(" Progress: "), this);
    Label2 = new QLabel(QStringLiteral("Processed:"), GroupBox1);
    Label3 = new QLabel(GroupBox1);
    Label4 = new QLabel(QStringLiteral("Failed:"), GroupBox1);
    Label5 = new QLabel(GroupBox1);
    Label6 = new QLabel(GroupBox1);
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = new QProgressBar(GroupBox1);
    ProgressBar1->setTextVisible(false);
    // Must follow the creation of Label3, Label5, Label6 and ProgressBar1, since it writes to all
    // four.
    resetProgress();

    auto* options = new QVBoxLayout;
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addWidget(CheckBox4);
    auto* threads = new QHBoxLayout;
    threads->addWidget(Label1);
    threads->addWidget(UpDown1, 1);
    auto* commands = new QVBoxLayout;
    commands->addLayout(threads);
    commands->addWidget(Btn1);
    commands->addWidget(Btn2);
    commands->addWidget(Btn3);
    auto* top = new QHBoxLayout;
    top->addLayout(options, 1);
    top->addLayout(commands);

    auto* progress = new QGridLayout(GroupBox1);
    progress->addWidget(Label2, 0, 0);
    progress->addWidget(Label3, 0, 1);
    progress->addWidget(Label4, 1, 0);
    progress->addWidget(Label5, 1, 1);
    progress->addWidget(Label6, 1, 2);
    progress->addWidget(ProgressBar1, 2, 0, 1, 3);
    progress->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox1, 1);
    setFixedSize(371, 212);

    // The clicks are passed straight on as signals; no run state changes here until the owner
    // calls setRunning().
    connect(Btn1, &QPushButton::clicked, this, &TUpdatePreviewFrm::updateRequested);
    connect(Btn2, &QPushButton::clicked, this, &TUpdatePreviewFrm::stopRequested);
    connect(Btn3, &QPushButton::clicked, this, &TUpdatePreviewFrm::updateNotOkRequested);
    // The spin box writes Edit1 with its signals blocked: its own change stands for Edit1's.
    connect(UpDown1, &QSpinBox::textChanged, this, &TUpdatePreviewFrm::Edit1Change);
}

void TUpdatePreviewFrm::setThreadCount(int count) {
    // 0 becomes 1 and 25 becomes 10. Setting the value already shown sends no signal, which
    // includes 1 on a new dialog.
    UpDown1->setValue(qBound(kFewestThreads, count, kMostThreads));
}

int TUpdatePreviewFrm::threadCount() const {
    return UpDown1->value();
}

void TUpdatePreviewFrm::Edit1Change() {
    Q_EMIT threadCountChanged(qMin(UpDown1->value(), kMostThreads));
}

// Stop, the thread count and "Minimize to Tray" are left alone, so the count can be changed during
// a run and reject() can read the tray box at that moment.
void TUpdatePreviewFrm::setRunning(bool running) {
    running_ = running;
    Btn1->setEnabled(!running);
    Btn3->setEnabled(!running);
    CheckBox1->setEnabled(!running);
    CheckBox2->setEnabled(!running);
}

// The option getters read the boxes when called, so they also answer after the dialog has been
// hidden.
bool TUpdatePreviewFrm::startFromSelected() const {
    return CheckBox1->isChecked();
}

bool TUpdatePreviewFrm::updateSelected() const {
    return CheckBox2->isChecked();
}

bool TUpdatePreviewFrm::minimizeToTray() const {
    return CheckBox4->isChecked();
}

void TUpdatePreviewFrm::startProgress(int total) {
    total_ = total;
    position_ = 0;
    // For a total of 0 the bar gets a maximum of 1 while Label3 still shows "0 of 0".
    ProgressBar1->setRange(0, progressMaximum(total));
    ProgressBar1->setValue(0);
    Label3->setText(processedText(0, total));
    Label5->setText(QStringLiteral("0"));
    Label6->setText(percentText(0, ProgressBar1->maximum()));
}

void TUpdatePreviewFrm::advanceProgress() {
    ++position_;
    // QProgressBar ignores a value above its maximum, so the position is capped for the bar only.
    // A fourth step in a run of 3 shows a full bar, "4 of 3" and "100 %"; the first step shows "33
    // %", rounded down.
    ProgressBar1->setValue(qMin(position_, ProgressBar1->maximum()));
    Label3->setText(processedText(position_, total_));
    Label6->setText(percentText(position_, ProgressBar1->maximum()));
    // repaint() draws at once, so the numbers move even if the caller does not return to the event
    // loop between items.
    Label3->repaint();
    Label6->repaint();
}

void TUpdatePreviewFrm::showFailed(int failed) {
    // Takes the whole count so far, not an increase.
    Label5->setText(QString::number(failed));
}

// An empty bar. Qt draws a bar whose maximum is 0 as a busy indicator, so the idle bar keeps a
// maximum of 1 with nothing done.
void TUpdatePreviewFrm::resetProgress() {
    total_ = 0;
    position_ = 0;
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    Label3->setText(processedText(0, 0));
    Label5->setText(QStringLiteral("0"));
    Label6->setText(QStringLiteral("0 %"));
}

// QDialog sends its close event here and keeps the window open if it is still visible afterwards,
// so returning early is enough to refuse. During a run without the tray box checked, the request
// has no effect.
void TUpdatePreviewFrm::reject() {
    if (running_) {
        if (CheckBox4->isChecked())
            Q_EMIT trayRequested();
        return;
    }
    // Read before QDialog::reject() hides the dialog; afterwards it would be false. Rejecting a
    // hidden dialog sends no closedWhileIdle().
    const bool wasShowing = isVisible();
    resetProgress();
    QDialog::reject();
    if (wasShowing)
        Q_EMIT closedWhileIdle();
}

} // namespace lumora
