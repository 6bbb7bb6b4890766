// Thread-safe mode: rows added and read from several threads at once.
// Also run under ThreadSanitizer (-DRG_TSAN=ON).

#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Checks that a grid with ThreadSafe set keeps rows whole and ordered under concurrent use. Four
// writers each add 1500 rows, tagged with their thread index as the user value and folder
// "/t<index>". Meanwhile a reader polls the last row's folder and sets a mid-list check state. A
// second test sorts 20 times while another thread adds 3000 rows, then expects none lost.
TEST(GridThreadSafe, ConcurrentAddsKeepEveryRowWhole) {
    constexpr int kThreads = 4;
    constexpr int kRowsPerThread = 1500;
    rg_QiaolunChaoLieKuang1 grid;
    grid.ThreadSafe = 1;
    grid.InsertColumn(-1, CWString(u"name"));
    grid.InsertColumn(-1, CWString(u"folder"));

    std::atomic<bool> adding{true};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (adding.load()) {
            const int count = grid.GetRowCount();
            if (count > 0) {
                const CWString folder = grid.GetCellText(count - 1, 1);
                // A folder text that does not start with "/t" counts as a torn row.
                if (!folder.StartsWith(u"/t")) {
                    ++torn;
                }
                grid.SetCheckState(count / 2, 255, 1);
            }
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&grid, t] {
            CWString folder(u"/t");
            folder.AppendInt(t);
            for (int i = 0; i < kRowsPerThread; ++i) {
                CWString name;
                name.AppendInt(i);
                grid.AddRow(name, -1, t, folder.View());
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // Cleared only after every writer has joined, so the reader spans the whole adding phase.
    adding = false;
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    ASSERT_EQ(grid.GetRowCount(), kThreads * kRowsPerThread);
    // Each thread's rows arrive in the order it added them.
    std::vector<int> next(kThreads, 0);
    // next[t] is the name expected in thread t's next row; for example, thread 2's rows must read
    // "0", "1", "2" in that order, whatever rows of other threads sit between them.
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        const int t = grid.GetRowUserValue(row);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        CWString expected;
        expected.AppendInt(next[std::size_t(t)]++);
        ASSERT_EQ(grid.GetCellText(row, 0), expected);
    }
}

TEST(GridThreadSafe, SortWhileAdding) {
    rg_QiaolunChaoLieKuang1 grid;
    grid.ThreadSafe = 1;
    grid.InsertColumn(-1, CWString(u"name"));
    // Names repeat every 97 rows (i % 97), so the sorts meet equal keys.
    std::thread writer([&grid] {
        for (int i = 0; i < 3000; ++i) {
            CWString name(u"n");
            name.AppendInt(i % 97);
            grid.AddRow(name);
        }
    });
    for (int i = 0; i < 20; ++i) {
        grid.SortByColumn(0, 0);
    }
    writer.join();
    EXPECT_EQ(grid.GetRowCount(), 3000);
}

} // namespace
