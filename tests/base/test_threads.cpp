// Clock seams, threads and ids, the DLL command table, and the GUI-thread
// services while no application object exists.
#include "base/CRuntimeException.h"
#include "base/Clock.h"
#include "base/DllCommandTable.h"
#include "base/GuiThread.h"
#include "base/MessagePump.h"
#include "base/Thread.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <QString>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <chrono>
#include <mutex>
#include <set>
#include <vector>

namespace {

class ClockSeamTest : public testing::Test {
protected:
    // Puts back the real clock and sleeper after each test so a fake clock cannot leak into
    // others.
    void TearDown() override { ResetClockAndSleeperForTests(); }
};

TEST_F(ClockSeamTest, SeamDrivesBothTickCounts) {
    struct Row {
        const char* name;
        std::uint64_t now;
        std::uint32_t low;
    };
    // GetTickCount yields the low 32 bits of the 64-bit count. For example, 0x100000005 wraps to
    // 5, and 0x123456789ABC keeps 0x56789ABC.
    const Row rows[] = {
        {"zero", 0, 0},
        {"below 2^32", 0xFFFFFFFFull, 0xFFFFFFFFu},
        {"past the 32-bit wrap", 0x100000005ull, 5},
        {"large", 0x123456789ABCull, 0x56789ABCu},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetClockForTests([&] { return row.now; });
        EXPECT_EQ(TickCount64(), row.now);
        EXPECT_EQ(GetTickCount(), row.low);
    }
    ResetClockAndSleeperForTests();
    using namespace std::chrono;
    // The real count is in milliseconds of steady_clock, so it must fall between two steady_clock
    // readings taken around it.
    const auto before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const std::uint64_t tick = TickCount64();
    const auto after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    EXPECT_GE(tick, static_cast<std::uint64_t>(before)) << "the real monotonic clock is back";
    EXPECT_LE(tick, static_cast<std::uint64_t>(after));
}

TEST_F(ClockSeamTest, WaitWithMessagesUntilRunsOnTheSeams) {
    std::uint64_t now = 1000;
    std::vector<int> sleeps;
    SetClockForTests([&] { return now; });
    // The fake sleeper advances the fake clock by exactly what it was asked to sleep. Deadlines
    // are then met without real waiting.
    SetSleeperForTests([&](int ms) {
        sleeps.push_back(ms);
        now += static_cast<std::uint64_t>(ms);
    });

    // With a 5 ms timeout and a predicate that is never true, the wait sleeps 1 ms five times and
    // stops at 1000 + 5 = 1005.
    EXPECT_FALSE(WaitWithMessagesUntil([] { return false; }, 5));
    EXPECT_EQ(now, 1005u) << "gives up exactly at the deadline";
    EXPECT_EQ(sleeps, std::vector<int>(5, 1));

    sleeps.clear();
    int checks = 0;
    // A timeout of -1 waits without a limit. The predicate turns true on its third check, after
    // two sleeps.
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return ++checks == 3; }, -1));
    EXPECT_EQ(sleeps.size(), 2u);

    sleeps.clear();
    // A predicate already true is checked before any sleep, so even a zero timeout succeeds
    // without sleeping.
    EXPECT_TRUE(WaitWithMessagesUntil([] { return true; }, 0));
    EXPECT_TRUE(sleeps.empty());
}

TEST(ThreadTest, RunsJoinsAndGivesDistinctStableIds) {
    constexpr int kThreads = 4;
    std::mutex mutex;
    std::vector<std::uint32_t> ids;
    std::atomic<int> arrived{0};
    std::atomic<bool> release{false};
    std::atomic<bool> stable{true};
    // Each CThread handle is reused for one start. The lambda captures the shared state by
    // reference, which the joins below keep alive.
    std::vector<CThread> threads(kThreads);
    for (CThread& t : threads) {
        ASSERT_TRUE(t.Start([&] {
            const std::uint32_t id = GetCurrentThreadId();
            {
                std::lock_guard lock(mutex);
                ids.push_back(id);
            }
            ++arrived;
            // Every thread stays alive until all have their ids, so ids cannot be reused.
            while (!release)
                std::this_thread::yield();
            if (GetCurrentThreadId() != id || IsGuiThread())
                stable = false;
        }));
        // A handle counts as attached from a successful Start until Join.
        EXPECT_TRUE(t.IsAttached());
    }
    // Release only once every thread has recorded its id, so no thread can end and have its id
    // handed to another.
    while (arrived < kThreads)
        std::this_thread::yield();
    release = true;
    for (CThread& t : threads) {
        t.Join();
        EXPECT_FALSE(t.IsAttached());
    }
    EXPECT_TRUE(stable);
    std::set<std::uint32_t> distinct(ids.begin(), ids.end());
    // Adding the main thread's id must give kThreads + 1 distinct values. Zero is never a thread
    // id.
    distinct.insert(GetCurrentThreadId());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads + 1));
    EXPECT_EQ(distinct.count(0u), 0u);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

TEST(ThreadTest, RefusedStartIsReportedNotThrown) {
    SetThreadStartRefusedForTests(true);
    bool ran = false;
    CThread t;
    EXPECT_FALSE(t.Start([&] { ran = true; }));
    SetThreadStartRefusedForTests(false);
    EXPECT_FALSE(t.IsAttached());
    // A refused start is reported through the return value and GetStartError, leaving the handle
    // unattached. Join on it returns at once and the work never runs.
    EXPECT_EQ(t.GetStartError(), std::errc::resource_unavailable_try_again);
    t.Join();
    EXPECT_FALSE(ran);

    // The same handle can start again after a refusal, and the stored error is then clear.
    ASSERT_TRUE(t.Start([&] { ran = true; }));
    EXPECT_FALSE(t.GetStartError());
    t.Join();
    EXPECT_TRUE(ran);
}

TEST(ThreadTest, HandleJoinsOnDestructionAndJoinFromItselfDoesNotHang) {
    std::atomic<bool> finished{false};
    {
        // Leaving this scope destroys the handle, which waits for the work, so `finished` is
        // already true afterwards.
        CThread t;
        ASSERT_TRUE(t.Start([&] {
            std::this_thread::yield();
            finished = true;
        }));
    }
    EXPECT_TRUE(finished);

    CThread self;
    std::atomic<bool> started{false};
    std::atomic<bool> joined{false};
    // The thread joins its own handle once `self` is fully started. The test only finishes if that
    // call returns instead of waiting on itself, and the handle ends unattached.
    ASSERT_TRUE(self.Start([&] {
        while (!started)
            std::this_thread::yield();
        self.Join();
        joined = true;
    }));
    started = true;
    while (!joined)
        std::this_thread::yield();
    EXPECT_FALSE(self.IsAttached());
}

// The lines logged under one category while it lives (any thread).
class ThreadLogCapture {
public:
    // Keeps the handler that was installed before so the destructor can put it back.
    ThreadLogCapture() { m_previous = qInstallMessageHandler(&ThreadLogCapture::Handle); }
    ~ThreadLogCapture() { qInstallMessageHandler(m_previous); }
    // Returns a copy taken under the lock, since a thread's handler may still be appending.
    static std::vector<std::string> Taken() {
        std::lock_guard lock(Mutex());
        return Lines();
    }

private:
    // Function-local statics, because the handler is a plain static function and may be called
    // from any thread.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        // Keeps only messages from the "rg.base" category. Lines are never cleared, so callers
        // look at the newest one.
        if (context.category && std::string(context.category) == "rg.base") {
            std::lock_guard lock(Mutex());
            Lines().push_back(text.toStdString());
        }
    }
    QtMessageHandler m_previous = nullptr;
};

// An exception that escapes a thread's work ends that thread with a line in
// the log; the process, and threads started after it, go on.
TEST(ThreadTest, AnExceptionEscapingTheWorkEndsItsThreadNotTheProcess) {
    const ThreadLogCapture log;
    struct Row {
        const char* name;
        std::function<void()> work;
        std::string line;
    };
    // A std::exception's what() text follows the fixed prefix. Any other thrown value gives the
    // prefix alone.
    const Row rows[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "a thread's work ended by an exception: std::bad_alloc"},
        {"a standard error", [] { throw std::runtime_error("the disk went away"); },
         "a thread's work ended by an exception: the disk went away"},
        {"anything else", [] { throw 42; }, "a thread's work ended by an exception"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> reached{false};
        CThread t;
        ASSERT_TRUE(t.Start([&] {
            reached = true;
            row.work();
        }));
        t.Join();
        EXPECT_TRUE(reached);
        const std::vector<std::string> lines = ThreadLogCapture::Taken();
        ASSERT_FALSE(lines.empty());
        // The thread was joined, so its line is already the newest one captured.
        EXPECT_EQ(lines.back(), row.line);
    }
    // A thread started after all three failures still runs, showing the exceptions stayed inside
    // their threads.
    bool ran = false;
    CThread after;
    ASSERT_TRUE(after.Start([&] { ran = true; }));
    after.Join();
    EXPECT_TRUE(ran);
}

// Without an application object there is no GUI thread to hand work to.
TEST(NoApplicationTest, GuiServicesDegradeToDirectCallsOrRefusals) {
    // Without an application object, the process's first thread counts as the GUI thread, and
    // pumping does nothing harmful.
    EXPECT_TRUE(IsGuiThread()) << "the process's first thread";
    PumpMessages();

    const std::uint32_t caller = GetCurrentThreadId();
    std::uint32_t ranOn = 0;
    // With no loop to hand to, the work runs directly on the calling thread and the call reports
    // success.
    EXPECT_TRUE(RunOnGuiThreadAndWait([&] { ranOn = GetCurrentThreadId(); }));
    EXPECT_EQ(ranOn, caller);

    bool posted = false;
    // Posting is refused outright. The work never runs, even after a pump.
    EXPECT_FALSE(PostToGuiThread([&] { posted = true; }));
    PumpMessages();
    EXPECT_FALSE(posted);

    // Starts true so that false afterwards proves the worker really stored its answer. The plain
    // `workerId` is read only after Join.
    std::atomic<bool> workerIsGui{true};
    std::atomic<std::uint32_t> workerRanOn{0};
    std::uint32_t workerId = 0;
    CThread worker;
    ASSERT_TRUE(worker.Start([&] {
        workerIsGui = IsGuiThread();
        workerId = GetCurrentThreadId();
        // From a worker, too, the work runs on the worker itself.
        RunOnGuiThreadAndWait([&] { workerRanOn = GetCurrentThreadId(); });
    }));
    worker.Join();
    EXPECT_FALSE(workerIsGui);
    EXPECT_EQ(workerRanOn.load(), workerId);
}

TEST(NoApplicationTest, PumpSeamReplacesPumping) {
    int pumped = 0;
    SetMessagePumpForTests([&] { ++pumped; });
    PumpMessages();
    PumpMessages();
    // An empty function removes the seam, so the third pump is real and not counted.
    SetMessagePumpForTests({});
    PumpMessages();
    EXPECT_EQ(pumped, 2);
}

TEST(DllCommandTableTest, ProgramEntriesResolveWithTheirStandIns) {
    DllCommandTable table;
    // A new table is not resolved until ResolveAll. Afterwards every one of the 28 required
    // entries can be found.
    EXPECT_EQ(DllCommandTable::RequiredEntries().size(), 28u);
    EXPECT_FALSE(table.IsResolved());
    EXPECT_NO_THROW(table.ResolveAll());
    EXPECT_TRUE(table.IsResolved());
    for (const auto& entry : DllCommandTable::RequiredEntries())
        EXPECT_NE(table.Find(entry.dll, entry.function), nullptr) << CWString(entry.function).ToUtf8();
}

TEST(DllCommandTableTest, NamesMatchLikeWindows) {
    DllCommandTable table;
    EXPECT_NE(table.Find(u"USER32.DLL", u"SetTimer"), nullptr);
    EXPECT_NE(table.Find(u"psapi.dll", u"GetModuleFileNameExW"), nullptr);
    // DLL names match regardless of case, function names only exactly. A function is found only
    // under its own DLL.
    EXPECT_EQ(table.Find(u"User32.dll", u"settimer"), nullptr) << "function names are exact";
    EXPECT_EQ(table.Find(u"User32.dll", u"CreateThread"), nullptr) << "a function belongs to its own DLL";

    // A DLL registered under another spelling satisfies the table's name.
    ASSERT_TRUE(table.UnregisterDll(u"user32.dll"));
    for (const auto& entry : DllCommandTable::RequiredEntries()) {
        // Only entries whose DLL is spelled exactly "User32.dll" are re-registered, under a
        // differently cased DLL name.
        if (entry.dll.View() == u"User32.dll")
            table.Register(
                u"USER32.dll", entry.function, +[] {});
    }
    EXPECT_NO_THROW(table.ResolveAll());
}

TEST(DllCommandTableTest, MissingEntriesRaiseTheRuntimeTexts) {
    struct Row {
        const char* name;
        std::u16string_view dll;
        std::u16string_view function; // empty: the whole DLL goes
        std::u16string_view text;
    };
    const Row rows[] = {
        {"missing DLL", u"kernel32.dll", u"", u"载入运行时所需要的外部动态链接库文件\"kernel32.dll\"失败!"},
        {"missing DLL named in other case", u"PSAPI.DLL", u"",
         u"载入运行时所需要的外部动态链接库文件\"Psapi.dll\"失败!"},
        {"missing function", u"User32.dll", u"SetTimer",
         u"在外部动态链接库\"User32.dll\"中未找到所需要的输出函数\"SetTimer\"!"},
        {"missing first function", u"advapi32.dll", u"CryptCreateHash",
         u"在外部动态链接库\"advapi32.dll\"中未找到所需要的输出函数\"CryptCreateHash\"!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DllCommandTable table;
        // Resolving first shows that unregistering afterwards clears the resolved state.
        table.ResolveAll();
        if (row.function.empty())
            ASSERT_TRUE(table.UnregisterDll(row.dll));
        else
            ASSERT_TRUE(table.Unregister(row.dll, row.function));
        EXPECT_FALSE(table.IsResolved());
        try {
            table.ResolveAll();
            ADD_FAILURE() << "no exception";
        } catch (const CRuntimeException& error) {
            EXPECT_EQ(error.GetCode(), -1);
            // Code -1 always. The text names the DLL in the table's own spelling, so the PSAPI.DLL
            // row reports "Psapi.dll".
            EXPECT_EQ(error.GetDescription(), CWString(row.text));
        }
        EXPECT_FALSE(table.IsResolved());
        // RestoreDefaults brings back every removed entry, so the next row starts from a full
        // table.
        table.RestoreDefaults();
        EXPECT_NO_THROW(table.ResolveAll());
    }
}

TEST(DllCommandTableTest, FirstMissingEntryInTableOrderIsReported) {
    DllCommandTable table;
    // Removed first, yet not the one reported: the kernel32.dll entry comes earlier in the table's
    // order.
    table.Unregister(u"User32.dll", u"SetForegroundWindow");
    table.Unregister(u"kernel32.dll", u"OpenProcess");
    try {
        table.ResolveAll();
        ADD_FAILURE() << "no exception";
    } catch (const CRuntimeException& error) {
        EXPECT_EQ(error.GetDescription(),
                  CWString(u"在外部动态链接库\"kernel32.dll\"中未找到所需要的输出函数\"OpenProcess\"!"));
    }
}

} // namespace
