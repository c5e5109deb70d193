/*
 * Checks the small overlay that stays up while some work is running, watched through a callback.
 * Timer1 polls that callback and a time limit and allows the close; Timer2 then carries the close
 * out, so close() itself is refused even when closing is allowed. The tests call the timer
 * handlers directly where they need an exact moment and run the event loop where the timers must
 * act on their own. A fake clock supplies the elapsed seconds, so no test waits for a time limit.
 */
#include "common/secondscounter.h"
#include "tests/support/screenshot.h"
#include "workbench/dialogs/stopfrm.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace lumora {
namespace {

// A clock that moves only when a test changes now. The start value of 500 has no effect on the
// results, since the tests look at the difference.
class FakeClock final : public SecondsClock {
public:
    qint64 seconds() const override { return now; }
    qint64 now = 500;
};

// The longest a test waits for a timer to act. The wait ends as soon as its condition holds, so
// the full time passes only on a failure.
constexpr int kSettleMs = 3000;

class StopFrmTest : public ::testing::Test {
protected:
    // Builds the overlay without showing it. The callback reads running at each poll, so a test
    // can clear the flag while the overlay is up.
    std::unique_ptr<TStopFrm> make(int timeLimit = TStopFrm::kNoTimeLimit, bool timer1 = true,
                                   QWidget* parent = nullptr) {
        auto frm = std::make_unique<TStopFrm>(
            QStringLiteral("Closing Update..."), [this] { return running; }, timeLimit, timer1, clock,
            parent);
        // Replaces the earlier spy, so closes counts for the overlay made last.
        closes = std::make_unique<QSignalSpy>(frm.get(), &TStopFrm::closed);
        return frm;
    }

    bool running = true;
    FakeClock clock;
    std::unique_ptr<QSignalSpy> closes;
};

// Compares red, green and blue separately, each within the tolerance; 0 asks for the exact colour.
// The default leaves room for rounding in the gradients.
bool near(QRgb actual, QColor expected, int tolerance = 12) {
    return qAbs(qRed(actual) - expected.red()) <= tolerance &&
           qAbs(qGreen(actual) - expected.green()) <= tolerance &&
           qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

TEST_F(StopFrmTest, IsASmallFramelessWindowWithTheMessageCentred) {
    auto frm = make();
    frm->show();
    EXPECT_EQ(frm->size(), QSize(299, 72));
    EXPECT_TRUE(frm->isWindow());
    EXPECT_TRUE(frm->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(frm->Label1->text(), QStringLiteral("Closing Update..."));
    EXPECT_EQ(frm->Label1->font().pixelSize(), 13);
    const QRect label = frm->Label1->geometry();
    // QRect::right() is the last column inside the rectangle, so the right margin is 299 - right -
    // 1. A difference of one pixel is allowed for odd widths.
    EXPECT_LE(qAbs(label.left() - (299 - label.right() - 1)), 1) << label.left() << " " << label.right();
    EXPECT_LT(label.bottom(), TStopFrm::barGeometry().top());
    EXPECT_EQ(TStopFrm::barGeometry(), QRect(32, 40, 236, 13));
    // Bar and cover both end at 268 (32 + 236 and 52 + 216), so the first 20 pixels of the bar are
    // uncovered from the start.
    EXPECT_EQ(frm->coverGeometry(), QRect(52, 40, 216, 13));
    EXPECT_FALSE(frm->mayClose());
    EXPECT_EQ(frm->Timer1->interval(), 150);
    EXPECT_EQ(frm->Timer2->interval(), 100);
    EXPECT_TRUE(frm->Timer1->isActive());
    EXPECT_FALSE(frm->Timer2->isActive());
}

TEST_F(StopFrmTest, CentresOnItsOwnersWindow) {
    QWidget owner;
    owner.setGeometry(140, 90, 640, 420);
    owner.show();
    auto frm = make(TStopFrm::kNoTimeLimit, true, &owner);
    frm->show();
    EXPECT_TRUE(frm->isWindow());
    // A parent is given, yet the overlay is a window of its own and is placed by the owner's
    // frame. Two pixels are allowed for rounding, as 299 cannot be centred exactly on 640.
    const QPoint offset = frm->frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(StopFrmTest, EveryCloseWaitsForTimer2) {
    auto frm = make();
    frm->show();
    // The first request is refused and only starts Timer2; Timer1 stops, as there is nothing left
    // to watch for.
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(frm->Timer2->isActive());
    EXPECT_FALSE(frm->Timer1->isActive());
    EXPECT_EQ(closes->count(), 0);

    // Calling the handler directly stands for the tick that really closes the window and sends
    // closed().
    frm->Timer2Timer();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_TRUE(frm->mayClose());
    EXPECT_FALSE(frm->Timer2->isActive());
    EXPECT_EQ(closes->count(), 1);
}

TEST_F(StopFrmTest, TheOwnersCloseTakesEffectOnTheNextTimer2Tick) {
    auto frm = make(TStopFrm::kNoTimeLimit, false);
    frm->show();
    frm->allowClose();
    EXPECT_TRUE(frm->mayClose());
    // Permission alone does not make close() succeed: it still returns false, and the window goes
    // on the tick.
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes->count() == 1; }, kSettleMs));
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(StopFrmTest, Timer1ClosesOnceTheWatchedFlagClears) {
    auto frm = make();
    frm->show();
    // A long time passes, but without a time limit only the flag counts.
    clock.now += 10000;
    frm->Timer1Timer();
    EXPECT_FALSE(frm->mayClose());
    EXPECT_TRUE(frm->Timer1->isActive());

    running = false;
    frm->Timer1Timer();
    EXPECT_TRUE(frm->mayClose());
    EXPECT_FALSE(frm->Timer1->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes->count() == 1; }, kSettleMs));
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(StopFrmTest, ClosingByTimer1AndByTheOwnerAtOnceClosesOnce) {
    auto frm = make();
    frm->show();
    running = false;
    frm->Timer1Timer();
    // Two close requests are now under way, from Timer1 and from the owner. The owner must be told
    // just once.
    frm->allowClose();
    frm->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes->count() == 1; }, kSettleMs));
    // Timer1's own close request comes later and finds the overlay gone.
    QTest::qWait(500);
    EXPECT_EQ(closes->count(), 1);
    EXPECT_FALSE(frm->Timer2->isActive());
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(StopFrmTest, Timer1ClosesAfterTheTimeLimitWhileTheFlagIsSet) {
    struct Case {
        int limit;
        qint64 elapsed;
        bool closes;
    };
    // The limit must be exceeded, not just reached: with 5, five seconds hold and six close; with
    // 0, the first second closes. With -1 even 100000 seconds change nothing.
    const Case cases[] = {{5, 0, false}, {5, 5, false},  {5, 6, true},       {0, 0, false},
                          {0, 1, true},  {-1, 0, false}, {-1, 100000, false}};
    for (const Case& c : cases) {
        // Set back before the overlay is made, so that its waiting time starts at 500 in each
        // case.
        clock.now = 500;
        auto frm = make(c.limit);
        frm->show();
        clock.now += c.elapsed;
        frm->Timer1Timer();
        EXPECT_EQ(frm->mayClose(), c.closes) << c.limit << " " << c.elapsed;
        EXPECT_EQ(frm->Timer1->isActive(), !c.closes) << c.limit << " " << c.elapsed;
    }
}

TEST_F(StopFrmTest, WithoutTimer1ItWaitsForItsOwner) {
    // The flag is clear from the start, but with Timer1 off nobody looks at it, so the overlay
    // stays up for two full intervals.
    running = false;
    auto frm = make(TStopFrm::kNoTimeLimit, false);
    frm->show();
    EXPECT_FALSE(frm->Timer1->isActive());
    QTest::qWait(2 * frm->Timer1->interval());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_FALSE(frm->mayClose());
    EXPECT_EQ(closes->count(), 0);
}

TEST_F(StopFrmTest, AnEmptyWatchedFlagCountsAsClear) {
    // Calling an empty std::function would throw, so the handler has to test it first.
    TStopFrm frm(QStringLiteral("Loading..."), {}, TStopFrm::kNoTimeLimit, true, clock);
    frm.show();
    frm.Timer1Timer();
    EXPECT_TRUE(frm.mayClose());
}

TEST_F(StopFrmTest, TheAnimationUncoversTheBarFromTheLeft) {
    auto frm = make();
    frm->show();
    frm->animationStep();
    EXPECT_EQ(frm->coverGeometry(), QRect(53, 40, 215, 13));
    // One step was made above, so this loop adds 215 to reach 216: the left edge moves from 52 to
    // 268 and the width falls to 0.
    for (int i = 1; i < 216; ++i)
        frm->animationStep();
    EXPECT_EQ(frm->coverGeometry().width(), 0);
    EXPECT_EQ(frm->coverGeometry().left(), 268);
    // A step past the end changes nothing; the width must not turn negative.
    frm->animationStep();
    EXPECT_EQ(frm->coverGeometry().width(), 0);
    EXPECT_EQ(frm->coverGeometry().left(), 268);
}

TEST_F(StopFrmTest, TheAnimationRunsOnItsOwnUntilTheOverlayMayClose) {
    auto frm = make();
    frm->show();
    // A width below 214 takes at least three steps from 216, made by the overlay itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->coverGeometry().width() < 214; }, kSettleMs));
    frm->allowClose();
    const QRect stopped = frm->coverGeometry();
    QTest::qWait(100);
    EXPECT_EQ(frm->coverGeometry(), stopped);
}

// An overlay can be used again: hiding releases it, and showing it resets the permission to close.
TEST_F(StopFrmTest, HidingLetsItCloseAndShowingHoldsItAgain) {
    auto frm = make();
    frm->show();
    frm->hide();
    EXPECT_TRUE(frm->mayClose());
    frm->show();
    EXPECT_FALSE(frm->mayClose());
}

TEST_F(StopFrmTest, PaintsTheBarBlueAndTheCoverGray) {
    auto frm = make();
    frm->show();
    // Sixty steps move the cover's left edge from 52 to 112, which leaves both colours visible.
    for (int i = 0; i < 60; ++i)
        frm->animationStep();
    const QImage image = frm->grab().toImage();
    test::SaveScreenshot(*frm, QStringLiteral("dialog-stop-overlay.png"));
    const QRect bar = TStopFrm::barGeometry();
    const QColor frame(0x80, 0x80, 0x80);
    EXPECT_TRUE(near(image.pixel(bar.left() - 1, bar.center().y()), frame, 0));
    EXPECT_TRUE(near(image.pixel(bar.center().x(), bar.bottom() + 1), frame, 0));
    // Uncovered: blue from light at the top to dark at the bottom.
    EXPECT_TRUE(near(image.pixel(bar.left() + 10, bar.top()), QColor(0x8C, 0xC5, 0xF7)));
    EXPECT_TRUE(near(image.pixel(bar.left() + 10, bar.bottom()), QColor(0x31, 0x73, 0xCE)));
    // The last uncovered column and, below, the first covered one are checked side by side to fix
    // the edge exactly.
    EXPECT_TRUE(near(image.pixel(frm->coverGeometry().left() - 1, bar.top()), QColor(0x8C, 0xC5, 0xF7)));
    // Covered: gray from nearly white to light gray.
    EXPECT_TRUE(near(image.pixel(frm->coverGeometry().left(), bar.top()), QColor(0xF8, 0xF8, 0xF8)));
    EXPECT_TRUE(near(image.pixel(bar.right(), bar.bottom()), QColor(0xD4, 0xD4, 0xD4)));
    // The window's own frame.
    const QColor border = frm->palette().color(QPalette::Inactive, QPalette::Highlight);
    // The outermost pixels carry the frame; (298, 71) is the last one of a 299 x 72 window.
    EXPECT_TRUE(near(image.pixel(0, 30), border, 0));
    EXPECT_TRUE(near(image.pixel(298, 71), border, 0));
}

} // namespace
} // namespace lumora
