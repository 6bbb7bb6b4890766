// The message pump and calls moved to the GUI thread, with a live application.
#include "base/Clock.h"
#include "base/GuiThread.h"
#include "base/MessagePump.h"
#include "base/Thread.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Generous: only reached when something is broken, never a timing assertion.
constexpr std::int64_t kDeadlineMs = 20000;

int g_argc = 1;
char g_arg0[] = "test_gui_thread";
char* g_argv[] = {g_arg0, nullptr};

// Each suite gets a fresh application, so a quit in one cannot leak into another.
class GuiAppTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_app = new QGuiApplication(g_argc, g_argv); }
    static void TearDownTestSuite() {
        delete s_app;
        s_app = nullptr;
    }
    void TearDown() override {
        // Nothing queued by one test may run inside the next.
        PumpMessages();
    }

    static void Queue(std::function<void()> call) {
        QMetaObject::invokeMethod(s_app, std::move(call), Qt::QueuedConnection);
    }

    static QGuiApplication* s_app;
};
QGuiApplication* GuiAppTest::s_app = nullptr;

using PumpTest = GuiAppTest;

TEST_F(PumpTest, ProcessesQueuedEventsOnTheGuiThreadOnly) {
    EXPECT_TRUE(IsGuiThread());
    std::atomic<int> ran{0};
    Queue([&] { ++ran; });
    EXPECT_EQ(ran, 0);

    CThread worker;
    std::atomic<bool> workerIsGui{true};
    ASSERT_TRUE(worker.Start([&] {
        workerIsGui = IsGuiThread();
        PumpMessages();
    }));
    worker.Join();
    EXPECT_FALSE(workerIsGui);
    EXPECT_EQ(ran, 0) << "a worker's pump does not touch the GUI thread's queue";

    PumpMessages();
    EXPECT_EQ(ran, 1);
}

using RunOnGuiTest = GuiAppTest;

TEST_F(RunOnGuiTest, WorkerCallRunsOnTheGuiThreadWhileItPumps) {
    const std::uint32_t gui = GetCurrentThreadId();
    std::atomic<std::uint32_t> ranOn{0};
    std::atomic<bool> result{false};
    std::atomic<bool> done{false};
    CThread worker;
    ASSERT_TRUE(worker.Start([&] {
        result = RunOnGuiThreadAndWait([&] { ranOn = GetCurrentThreadId(); });
        done = true;
    }));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return done.load(); }, kDeadlineMs));
    worker.Join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn.load(), gui);
}

TEST_F(RunOnGuiTest, CallsFromManyWorkersAreSerialisedOnTheGuiThread) {
    constexpr int kWorkers = 4;
    constexpr int kCallsEach = 50;
    int total = 0; // touched only on the GUI thread, so no lock
    bool allOnGui = true;
    std::atomic<int> finished{0};
    std::vector<CThread> workers(kWorkers);
    for (CThread& w : workers) {
        ASSERT_TRUE(w.Start([&] {
            for (int i = 0; i < kCallsEach; ++i) {
                RunOnGuiThreadAndWait([&] {
                    allOnGui = allOnGui && IsGuiThread();
                    ++total;
                });
            }
            ++finished;
        }));
    }
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return finished.load() == kWorkers; }, kDeadlineMs));
    for (CThread& w : workers)
        w.Join();
    EXPECT_EQ(total, kWorkers * kCallsEach);
    EXPECT_TRUE(allOnGui);
}

TEST_F(RunOnGuiTest, ExceptionReachesTheWaitingWorker) {
    std::string caught;
    std::atomic<bool> done{false};
    CThread worker;
    ASSERT_TRUE(worker.Start([&] {
        try {
            RunOnGuiThreadAndWait([] { throw std::runtime_error("disk full"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        done = true;
    }));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return done.load(); }, kDeadlineMs));
    worker.Join();
    EXPECT_EQ(caught, "disk full");
}

TEST_F(RunOnGuiTest, OnTheGuiThreadRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(RunOnGuiThreadAndWait([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

using PostTest = GuiAppTest;

TEST_F(PostTest, NoticeRunsAfterTheCurrentHandlerReturns) {
    std::vector<std::string> order;
    Queue([&] {
        order.push_back("handler start");
        EXPECT_TRUE(PostToGuiThread([&] { order.push_back("notice"); }));
        order.push_back("handler end");
    });
    PumpMessages();
    PumpMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"handler start", "handler end", "notice"}));
}

TEST_F(PostTest, WorkerNoticeReturnsAtOnceAndRunsOnTheGuiThread) {
    const std::uint32_t gui = GetCurrentThreadId();
    std::atomic<std::uint32_t> ranOn{0};
    std::atomic<bool> posted{false};
    CThread worker;
    ASSERT_TRUE(worker.Start([&] { posted = PostToGuiThread([&] { ranOn = GetCurrentThreadId(); }); }));
    worker.Join(); // the GUI thread does not pump here: a blocking post would never return
    EXPECT_TRUE(posted);
    EXPECT_EQ(ranOn.load(), 0u);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ranOn.load() != 0; }, kDeadlineMs));
    EXPECT_EQ(ranOn.load(), gui);
}

TEST_F(PostTest, ThrowingNoticeDoesNotEscapeIntoTheEventLoop) {
    bool after = false;
    EXPECT_TRUE(PostToGuiThread([] { throw std::runtime_error("bad notice"); }));
    EXPECT_TRUE(PostToGuiThread([&] { after = true; }));
    PumpMessages();
    EXPECT_TRUE(after);
}

// A window that refuses to close, as a form asking "save changes?" might.
class StubbornWindow : public QWindow {
public:
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse)
            event->ignore();
        else
            QWindow::closeEvent(event);
    }
};

// Keep last: the quit is final for this suite's application.
using QuitTest = GuiAppTest;

TEST_F(QuitTest, RefusedQuitLeavesPumpingAndCallsAlone) {
    StubbornWindow window;
    window.create();
    bool pumped = false;
    bool callRan = false;
    QTimer::singleShot(0, s_app, [&] {
        QCoreApplication::quit(); // refused: the window will not close
        Queue([&] { pumped = true; });
        PumpMessages();
        callRan = RunOnGuiThreadAndWait([] {});
        window.refuse = false;
        QCoreApplication::quit();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(pumped);
    EXPECT_TRUE(callRan);
}

TEST_F(QuitTest, AcceptedQuitStopsPumpingAndReleasesWaitingWorkers) {
    bool pumpedPastQuit = true;
    bool postedAfterQuit = true;
    bool workerResult = true;
    std::atomic<bool> workerCallRan{false};
    QTimer::singleShot(0, s_app, [&] {
        bool queuedRan = false;
        Queue([&] { queuedRan = true; });

        // A worker asks the GUI thread for a call, and the GUI thread then quits
        // and joins it without pumping, as a shutdown that stops its pool does.
        std::atomic<bool> calling{false};
        CThread worker;
        worker.Start([&] {
            calling = true;
            workerResult = RunOnGuiThreadAndWait([&] { workerCallRan = true; });
        });
        while (!calling)
            std::this_thread::yield();
        QCoreApplication::quit();
        worker.Join();

        PumpMessages();
        pumpedPastQuit = queuedRan;
        postedAfterQuit = PostToGuiThread([] {});
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(pumpedPastQuit) << "the pump stops at the quit";
    EXPECT_FALSE(workerResult) << "the waiting worker was released";
    EXPECT_FALSE(workerCallRan);
    EXPECT_FALSE(postedAfterQuit);

    // Also a worker that asks only after the main loop has ended.
    CThread late;
    bool lateResult = true;
    ASSERT_TRUE(late.Start([&] { lateResult = RunOnGuiThreadAndWait([&] { workerCallRan = true; }); }));
    late.Join();
    EXPECT_FALSE(lateResult);
    EXPECT_FALSE(workerCallRan);
}

using PostQuitTest = GuiAppTest;

TEST_F(PostQuitTest, QuitFromAWorkerEndsTheLoopWithItsCodeAndStopsPumping) {
    bool pumpedPastQuit = true;
    // Lives as long as the loop: the call queued before the quit still runs
    // in the main loop, after the handler that queued it has returned.
    bool queuedRan = false;
    QTimer::singleShot(0, s_app, [&] {
        Queue([&] { queuedRan = true; });
        CThread worker;
        worker.Start([] { PostQuitMessage(5); });
        worker.Join();
        PumpMessages();
        pumpedPastQuit = queuedRan;
    });
    EXPECT_EQ(QCoreApplication::exec(), 5);
    EXPECT_FALSE(pumpedPastQuit);
    EXPECT_TRUE(queuedRan) << "the loop ran what was queued before the quit, then ended";
}

} // namespace
