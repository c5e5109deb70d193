#include "tests/window/mainwindowfixture.h"
#include "workbench/window/lumoraapplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

namespace lumora::test {
namespace {

// An object whose event handler fails the way a handler deep in a command might.
class FailingHandler final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("disk on fire");
        return QObject::event(e);
    }
};

bool SendFailingEvent() {
    FailingHandler target;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    return true; // reaching here means the error did not escape the application object
}

TEST_F(MainWindowTest, UnexpectedErrorsAreShownOnlyWithErrshowDbg) {
    {
        auto window = StartWindow();
        EXPECT_TRUE(SendFailingEvent());
        EXPECT_TRUE(messages.shown.isEmpty());
        window->close();
    }

    folder.write(QStringLiteral("errshow.dbg"), "");
    auto window = StartWindow();
    EXPECT_TRUE(SendFailingEvent());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Plain);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("disk on fire"));
}

} // namespace
} // namespace lumora::test
