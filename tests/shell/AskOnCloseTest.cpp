// A working window that asks something as it closes (save the log?) runs a dialog's event loop
// inside its close handler; once it has gone, the main window gets its buttons and its check
// back all the same. One that refuses to close keeps the line.
#include "support/ShellFixture.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace corvane::test {

namespace {

class AskingWindow : public QWidget {
public:
    AskingWindow(QWidget* owner, bool refuse) : QWidget(owner, Qt::Window), refuse_(refuse) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QEventLoop question; // a dialog's exec(): events keep coming while the user thinks
        QTimer::singleShot(30, &question, &QEventLoop::quit);
        question.exec();
        if (refuse_)
            event->ignore();
        else
            event->accept();
    }

private:
    bool refuse_;
};

} // namespace

TEST_F(ShellFixture, AWindowThatAsksAsItClosesGivesTheLineBackOnceItHasGone)
{
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "closed");
        ui_.reset();
        runtime_.reset();
        Build();
        Main().RegisterWorkingWindow("Command3", [refuse](QWidget* owner) { return new AskingWindow(owner, refuse); }, {});
        Start({0, QStringLiteral("/nonexistent/corvane-tty")});
        QWidget* window = Main().OpenWorkingWindow("Command3");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Host().IsTakenOver());
        window->close();
        if (refuse) {
            QTest::qWait(0); // the host's release would be posted at once
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(Host().IsTakenOver());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver(); }, 2000));
            EXPECT_TRUE(Find("Command3")->isEnabled());
            EXPECT_TRUE(runtime_->Timer1().isActive());
        }
    }
}

} // namespace corvane::test
