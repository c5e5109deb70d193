#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace lumora {

class SecondsClock;

// A small borderless window that stays on top with a message and a bar that fills from left to
// right while something winds down. It stays open while the caller's watched flag is set (or
// until its time limit has passed), and every close takes effect about 100 ms after the first
// request. The owner destroys it after closed(), with deleteLater() or Qt::WA_DeleteOnClose.
class TStopFrm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNoTimeLimit = -1;

    // `watched` is read by Timer1; an empty function counts as a clear flag. `timeLimitSeconds`
    // is counted on `clock` from the moment the overlay is shown, kNoTimeLimit for none. Timer1
    // runs from the show unless `timer1Enabled` is false. The overlay centres itself on
    // `parent`'s window (on the screen without one) but is a window of its own.
    TStopFrm(const QString& message, std::function<bool()> watched, int timeLimitSeconds, bool timer1Enabled,
             const SecondsClock& clock, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr; // 150 ms: watches the flag and the time limit
    QTimer* Timer2 = nullptr; // 100 ms: the delayed close

    // The end of what the overlay waits for: the animation stops and the next close is let through.
    void allowClose() { mayClose_ = true; }
    bool mayClose() const { return mayClose_; }
    int timeLimit() const { return timeLimit_; }

    // The blue bar, and the part of it still covered by the gray panel.
    static QRect barGeometry() { return QRect(32, 40, 236, 13); }
    QRect coverGeometry() const { return cover_; }

    void Timer1Timer();
    void Timer2Timer();
    // One step of the animation: the cover loses its leftmost pixel column.
    void animationStep();

Q_SIGNALS:
    // The showing overlay has closed; sent once per show.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void centreOnOwner();

    const SecondsClock& clock_;
    std::function<bool()> watched_;
    int timeLimit_;
    bool timer1Enabled_;
    bool mayClose_ = false;
    qint64 shownAt_ = 0;
    QRect cover_;
    QTimer* animation_ = nullptr;
};

} // namespace lumora
