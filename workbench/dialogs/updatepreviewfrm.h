#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace lumora {

// The "Update Project:" dialog: the options of an update run, its Update and Stop commands and
// its progress. It only displays and asks; the owner runs the update, calls setRunning() around
// the run and feeds the progress methods.
class TUpdatePreviewFrm final : public QDialog {
    Q_OBJECT
public:
    explicit TUpdatePreviewFrm(QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr; // "Start from Selected URL"
    QCheckBox* CheckBox2 = nullptr; // "Update Selected"
    QCheckBox* CheckBox4 = nullptr; // "Minimize to Tray"
    QLabel* Label1 = nullptr;       // "Threads:"
    QLineEdit* Edit1 = nullptr;     // the thread count, read-only; the text of UpDown1
    QSpinBox* UpDown1 = nullptr;    // 1 to 10
    QPushButton* Btn1 = nullptr;    // Update
    QPushButton* Btn2 = nullptr;    // Stop
    QPushButton* Btn3 = nullptr;    // Update Not Ok: every URL whose last update did not end "Ok"
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr; // "Processed:"
    QLabel* Label3 = nullptr; // processed " of " total
    QLabel* Label4 = nullptr; // "Failed:"
    QLabel* Label5 = nullptr; // failed count
    QLabel* Label6 = nullptr; // per cent
    QProgressBar* ProgressBar1 = nullptr;

    // The thread count to show, 1 to 10 (other values are brought into the range). A change
    // reaches threadCountChanged() like one made by the user.
    void setThreadCount(int count);
    int threadCount() const;

    // While running, Update and the two run options are disabled and a close request is refused.
    void setRunning(bool running);
    bool isRunning() const { return running_; }

    bool startFromSelected() const;
    bool updateSelected() const;
    bool minimizeToTray() const;

    // The progress of a run: the bar goes from 0 to `total` (to 1 when there is nothing to do).
    void startProgress(int total);
    // One more URL merged.
    void advanceProgress();
    void showFailed(int failed);

    // A close request (the close button, Alt+F4 or Escape) comes through here.
    void reject() override;

Q_SIGNALS:
    void updateRequested();
    void updateNotOkRequested();
    void stopRequested();
    void threadCountChanged(int count);
    // A close request during a run with "Minimize to Tray" checked: the owner sends the windows
    // to the tray. The dialog itself stays open.
    void trayRequested();
    // The dialog was closed while idle, after its progress was reset.
    void closedWhileIdle();

private:
    void Edit1Change();
    void resetProgress();

    bool running_ = false;
    int total_ = 0;
    int position_ = 0;
};

} // namespace lumora
