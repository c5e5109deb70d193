/*
 * Runs the window that starts, follows and stops a URL check. Start collects the rows and their
 * addresses through the host callbacks and gives them to the UrlCheck member, whose signals come
 * back here: each probe's start and end go on to the host, and the end also updates the counters.
 * When the check finishes, the host closes it off, the controls return and a stopped check closes
 * the window. While a check runs, the window refuses to close by itself.
 */
#include "workbench/checker/checkurlsfrm.h"

#include "common/usermessages.h"
#include "workbench/checker/checkplan.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

namespace {

const QString kCheckingCompleted = QStringLiteral("Checking completed!     ");

QPushButton* MakeButton(const QString& caption, const QString& hint, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setToolTip(hint);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TCheckURLsFrm::TCheckURLsFrm(CheckUrlsHost host, const SecondsClock& clock, UserMessages& messages,
                             QWidget* parent, CheckLimits limits)
    : QDialog(parent), host_(std::move(host)), messages_(messages), check_(clock, limits) {
    setWindowTitle(QStringLiteral("Check URLs:"));
    // CustomizeWindowHint turns off the default title bar hints, so only the ones listed here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    CheckBox1 = new QCheckBox(QStringLiteral("Start from Selected URL"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Check Selected"), this);
    Btn1 = MakeButton(QStringLiteral("     Start        "), QStringLiteral("Start Check Process"), this);
    Btn2 = MakeButton(QStringLiteral("     Stop        "), QStringLiteral("Stop Check Process"), this);
    GroupBox1 = new QGroupBox(QStringLiteral(" Progress: "), this);
    Label1 = new QLabel(QStringLiteral("Processed:"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("0 of 0"), GroupBox1);
    Label3 = new QLabel(QStringLiteral("Failed:"), GroupBox1);
    Label4 = new QLabel(QStringLiteral("0"), GroupBox1);
    ProgressBar1 = new QProgressBar(GroupBox1);
    ProgressBar1->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into a moving busy indicator, hence a maximum of 1
    // before the first check.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    auto* options = new QVBoxLayout;
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addStretch(1);
    auto* commands = new QVBoxLayout;
    commands->addWidget(Btn1);
    commands->addWidget(Btn2);
    auto* top = new QHBoxLayout;
    top->addLayout(options, 1);
    top->addLayout(commands);

    auto* progress = new QGridLayout(GroupBox1);
    progress->addWidget(Label1, 0, 0);
    progress->addWidget(Label2, 0, 1);
    progress->addWidget(Label3, 1, 0);
    progress->addWidget(Label4, 1, 1);
    progress->addWidget(ProgressBar1, 2, 0, 1, 2);
    progress->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox1, 1);
    setFixedSize(340, 190);

    connect(Btn1, &QPushButton::clicked, this, &TCheckURLsFrm::Btn1Click);
    connect(Btn2, &QPushButton::clicked, this, &TCheckURLsFrm::Btn2Click);
    connect(&check_, &UrlCheck::probeStarted, this, &TCheckURLsFrm::ProbeStarted);
    connect(&check_, &UrlCheck::probeEnded, this, &TCheckURLsFrm::ProbeEnded);
    connect(&check_, &UrlCheck::finished, this, &TCheckURLsFrm::CheckEnded);
}

void TCheckURLsFrm::SetControlsEnabled(bool enabled) {
    // Btn2 is left out on purpose of this list: Stop has to stay usable while a check runs.
    for (QWidget* control : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                             static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(Btn1)})
        control->setEnabled(enabled);
}

void TCheckURLsFrm::Btn1Click() {
    if (check_.isRunning())
        return;
    stop_ = false;
    SetControlsEnabled(false);
    QList<CheckItem> items;
    if (host_.rowCount() > 0) {
        // This has to come before RowsToCheck, which reads the selection: with "Check Selected" on
        // and nothing selected, the list of rows would otherwise be empty.
        host_.selectFirstWhenNone();
        const CheckChoice choice{CheckBox1->isChecked(), CheckBox2->isChecked()};
        for (qsizetype row : RowsToCheck(host_.rowCount(), host_.isSelected, choice))
            items.append({row, host_.address(row)});
    }
    // At least 1 keeps the bar out of its busy state. With no rows to check the label therefore
    // reads "0 of 1".
    maximum_ = qMax(1, int(items.size()));
    ProgressBar1->setRange(0, maximum_);
    ProgressBar1->setValue(0);
    Label2->setText(QStringLiteral("0 of ") + QString::number(maximum_));
    Label4->setText(QStringLiteral("0"));
    // Started last, so that the handlers of its signals find the total, the counters and stop_
    // already set for this run.
    check_.start(std::move(items), host_.proxy());
}

void TCheckURLsFrm::Btn2Click() {
    // Set before stop(), so that CheckEnded leaves out the completion message even if the check
    // ends inside that call.
    stop_ = true;
    check_.stop();
}

void TCheckURLsFrm::AbandonCheck() {
    // Without a running check there is nothing to end, and stop_ and the window stay as they are.
    if (!check_.isRunning())
        return;
    stop_ = true;
    check_.stop();
}

void TCheckURLsFrm::ProbeStarted(qsizetype row) {
    host_.markChecking(row);
}

void TCheckURLsFrm::ProbeEnded(qsizetype row, int status) {
    host_.record(row, status);
    // Both counts are read from the check and not kept here, so the bar and the labels cannot
    // drift from it.
    ProgressBar1->setValue(check_.processed());
    Label2->setText(QString::number(check_.processed()) + QStringLiteral(" of ") + QString::number(maximum_));
    Label4->setText(QString::number(check_.failed()));
}

void TCheckURLsFrm::CheckEnded(bool stopped) {
    // The host saves the list before the message is shown, so the results do not wait for the user
    // to answer it.
    host_.endCheck();
    if (!stop_)
        messages_.information(kCheckingCompleted);
    stop_ = true;
    SetControlsEnabled(true);
    // done() is called directly because the reject() override does nothing while the check still
    // reports itself as running.
    if (stopped)
        done(QDialog::Rejected);
}

void TCheckURLsFrm::reject() {
    // QDialog sends Escape here without a close event, so this test is needed besides the one in
    // closeEvent.
    if (!check_.isRunning())
        QDialog::reject();
}

void TCheckURLsFrm::closeEvent(QCloseEvent* event) {
    if (check_.isRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace lumora
