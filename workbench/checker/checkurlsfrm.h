#pragma once

#include "common/netrequest.h"
#include "workbench/checker/urlcheck.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lumora {

class SecondsClock;
class UserMessages;

// What the check window needs from the URL list it checks. Called on the GUI thread only.
struct CheckUrlsHost {
    std::function<qsizetype()> rowCount;
    std::function<bool(qsizetype row)> isSelected;
    // Selects the first row when none is selected.
    std::function<void()> selectFirstWhenNone;
    // The row's address as the list shows it: trimmed, at most 512 bytes.
    std::function<QByteArray(qsizetype row)> address;
    std::function<ProxyLogin()> proxy;
    // The row's URL went to a probe: mark it as being checked and show it.
    std::function<void(qsizetype row)> markChecking;
    // The row's status: write it into the record and show it.
    std::function<void(qsizetype row, int status)> record;
    // The check is over: save the URL list, then clear the mark of every row still being checked.
    std::function<void()> endCheck;
};

// The "Check URLs:" window: the options of a URL check, Start and Stop, and the progress. It owns
// the check while the check runs; the GUI thread is never held by it.
class TCheckURLsFrm final : public QDialog {
    Q_OBJECT
public:
    TCheckURLsFrm(CheckUrlsHost host, const SecondsClock& clock, UserMessages& messages,
                  QWidget* parent = nullptr, CheckLimits limits = {});

    QCheckBox* CheckBox1 = nullptr; // "Start from Selected URL"
    QCheckBox* CheckBox2 = nullptr; // "Check Selected"
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr; // "Processed:"
    QLabel* Label2 = nullptr; // processed " of " total
    QLabel* Label3 = nullptr; // "Failed:"
    QLabel* Label4 = nullptr; // failed count
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Btn1 = nullptr; // Start
    QPushButton* Btn2 = nullptr; // Stop

    void Btn1Click();
    void Btn2Click();
    // The program is ending: the check stops where it is, what it found stays saved, and the
    // window closes.
    void AbandonCheck();
    bool isChecking() const { return check_.isRunning(); }
    const UrlCheck& check() const { return check_; }

    // A close request (the close button, Alt+F4 or Escape) is refused while a check runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ProbeStarted(qsizetype row);
    void ProbeEnded(qsizetype row, int status);
    void CheckEnded(bool stopped);
    void SetControlsEnabled(bool enabled);

    CheckUrlsHost host_;
    UserMessages& messages_;
    UrlCheck check_;
    bool stop_ = false;
    int maximum_ = 1;
};

} // namespace lumora
