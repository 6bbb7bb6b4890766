// The grid's row store at the size of a large folder: 100,000 rows of five
// cells (name, size, time, character count, folder), as the main file list
// keeps them.

#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRows = 100000;

// Appends `rows` rows of the list (numbers from `from`).
void AddRows(rg_QiaolunChaoLieKuang1& grid, int rows, int from = 0) {
    const CWString folder(u"/home/user/图片/2023/旅行");
    for (int i = from; i < from + rows; ++i) {
        // Scrambled numbers, so the sorts have work to do.
        const int n = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) % 1000003u);
        CWString name(u"IMG_");
        name.AppendInt(n);
        name += u".jpg";
        CWString size;
        size.AppendInt(n % 9000);
        size += u" KB";
        CWString time(u"2023-");
        time.AppendInt(1 + n % 12);
        time += u"-15 08:30:00";
        CWString count;
        count.AppendInt(n % 500);
        grid.AddRow(name, -1, n, size.View(), time.View(), count.View(), folder.View());
    }
}

std::unique_ptr<rg_QiaolunChaoLieKuang1> MakeGrid(int rows) {
    auto grid = std::make_unique<rg_QiaolunChaoLieKuang1>();
    grid->AutoRepaint = 0;
    for (const char16_t* title : {u"文件名", u"大小", u"修改时间", u"字数", u"所在文件夹"}) {
        grid->InsertColumn(-1, CWString(title));
    }
    AddRows(*grid, rows);
    return grid;
}

void BM_GridAddRows(benchmark::State& state) {
    for (auto _ : state) {
        auto grid = MakeGrid(kRows);
        benchmark::DoNotOptimize(grid->Rows.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridAddRows)->Unit(benchmark::kMillisecond);

// Resident bytes of 1,000,000 rows, beside the bytes of their texts alone.
long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_GridMemory(benchmark::State& state) {
    const int rows = 10 * kRows;
    for (auto _ : state) {
        const long before = ResidentBytes();
        auto grid = MakeGrid(rows);
        const long after = ResidentBytes();
        double texts = 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 5; ++column) {
                texts += 2.0 * grid->GetCellText(row, column).GetLength();
            }
        }
        state.counters["resident_B_row"] = double(after - before) / rows;
        state.counters["text_B_row"] = texts / rows;
        state.counters["beyond_text_B_row"] = (double(after - before) - texts) / rows;
    }
}
BENCHMARK(BM_GridMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GridReadCell(benchmark::State& state) {
    auto grid = MakeGrid(kRows);
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::size_t total = 0;
        for (int row = 0; row < kRows; ++row) {
            total += static_cast<std::size_t>(grid->GetCellText(row, column).GetLength());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridReadCell)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_GridSetCell(benchmark::State& state) {
    auto grid = MakeGrid(kRows);
    const CWString renamed(u"IMG_renamed_after_preview.jpg");
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            grid->SetCellText(row, 0, renamed);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridSetCell)->Unit(benchmark::kMillisecond);

// Keys that put `rows` rows in a scrambled order, the same every time.
std::vector<std::int64_t> ShuffleKeys(int rows) {
    std::vector<std::int64_t> keys(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        keys[std::size_t(i)] = static_cast<std::int64_t>((static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15u) >> 20);
    }
    return keys;
}

// One sort per iteration, each from the same shuffled order (as a click on a
// column the list is not sorted by): a list already sorted by the column, or
// in reverse, sorts faster, and a bench that mixed the two would compare a
// first sort at one size with later ones at the other. Run at 100,000 and
// 1,000,000 rows: n log n predicts 12x between them.
void BM_GridSort(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(2));
    auto grid = MakeGrid(rows);
    const int kind = static_cast<int>(state.range(0));
    const int column = static_cast<int>(state.range(1));
    const std::vector<std::int64_t> shuffle = ShuffleKeys(rows);
    // Sorts after the first on this thread (the first: BM_GridSortFirst).
    grid->SortByKeys(shuffle);
    grid->SortByColumn(kind, column);
    for (auto _ : state) {
        state.PauseTiming();
        // Every timed sort runs in the same direction: two flips an iteration.
        grid->SortByKeys(shuffle);
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid->SortByColumn(kind, column));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_GridSort)
    ->ArgNames({"kind", "column", "rows"})
    ->ArgsProduct({{0}, {0}, {kRows, 10 * kRows}})  // name
    ->ArgsProduct({{4}, {1}, {kRows, 10 * kRows}})  // size (user value)
    ->ArgsProduct({{2}, {2}, {kRows, 10 * kRows}})  // time
    ->ArgsProduct({{1}, {3}, {kRows, 10 * kRows}})  // character count
    ->ArgsProduct({{13}, {0}, {kRows, 10 * kRows}}) // extension
    ->Unit(benchmark::kMillisecond);

// The first sort on a thread, as the first click on a column title after
// the program starts: whatever the sorts keep between sorts is not there yet
// and its memory is fresh (each iteration sorts on a new thread).
void BM_GridSortFirst(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(2));
    auto grid = MakeGrid(rows);
    const int kind = static_cast<int>(state.range(0));
    const int column = static_cast<int>(state.range(1));
    const std::vector<std::int64_t> shuffle = ShuffleKeys(rows);
    for (auto _ : state) {
        state.PauseTiming();
        grid->SortByKeys(shuffle);
        state.ResumeTiming();
        std::thread first([&] { benchmark::DoNotOptimize(grid->SortByColumn(kind, column)); });
        first.join();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_GridSortFirst)
    ->ArgNames({"kind", "column", "rows"})
    ->ArgsProduct({{0}, {0}, {kRows, 10 * kRows}}) // name
    ->ArgsProduct({{4}, {1}, {kRows, 10 * kRows}}) // size (user value)
    ->Unit(benchmark::kMillisecond);

void BM_GridDeleteHalf(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = MakeGrid(kRows);
        std::vector<std::int32_t> rows;
        for (int row = 0; row < kRows; row += 2) {
            rows.push_back(row);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid->DeleteRows(rows));
    }
}
BENCHMARK(BM_GridDeleteHalf)->Unit(benchmark::kMillisecond);

class BenchHost : public CWinForm {
public:
    int DesignedWidth() const override { return 1000; }
    int DesignedHeight() const override { return 700; }
};

// A shown grid of 100,000 rows in an offscreen window.
struct ShownGrid {
    explicit ShownGrid(int rows = kRows) : grid(MakeGrid(rows)) {
        grid->MultiSelect = 1;
        grid->CheckBoxes = 1;
        host.CreateForm();
        host.Show();
        grid->Create(&host, 0, 0, 980, 680);
        WaitWithMessagesUntil([&] { return grid->Shown == 1; }, 5000);
        grid->AutoRepaint = 1;
        grid->PaintHeader(0, 0);
    }
    BenchHost host;
    std::unique_ptr<rg_QiaolunChaoLieKuang1> grid;
};

// One full screen of rows painted, scrolled to the end of the list.
void BM_GridPaintScreen(benchmark::State& state) {
    ShownGrid shown;
    shown.grid->VerticalBar.SetPosition(kRows);
    for (auto _ : state) {
        shown.grid->PaintRows(-1, -1, 0, 0, 0, 0);
    }
    state.counters["rows"] = shown.grid->VisibleRows;
}
BENCHMARK(BM_GridPaintScreen)->Unit(benchmark::kMicrosecond);

// Ctrl+A on 100,000 rows: the list of selected rows and the repaint of the
// visible rows whose state changed.
void BM_GridSelectAll(benchmark::State& state) {
    ShownGrid shown;
    for (auto _ : state) {
        shown.grid->SelectedRows.RemoveAll();
        shown.grid->OnKeyDown(0x41, 0x2000);
    }
    benchmark::DoNotOptimize(shown.grid->SelectedRows.GetCount());
}
BENCHMARK(BM_GridSelectAll)->Unit(benchmark::kMicrosecond);

// A Shift+click range over the whole list.
void BM_GridRangeSelect(benchmark::State& state) {
    ShownGrid shown;
    rg_ui::SetKeyStateForTests([](int key) { return key == 0x10 ? 1 : 0; }); // Shift held
    for (auto _ : state) {
        shown.grid->SelectedRows.RemoveAll();
        shown.grid->SelectedRows.Add(kRows - 1);
        shown.grid->OnMouseDown(&shown.grid->RowsEventSurface, 50, 5, 0x8000);
    }
    rg_ui::SetKeyStateForTests({});
    state.counters["selected"] = shown.grid->SelectedRows.GetCount();
}
BENCHMARK(BM_GridRangeSelect)->Unit(benchmark::kMicrosecond);

// Adding 100,000 rows to a shown grid as the reader does: the automatic
// repaint off, a timed progress repaint between batches, one repaint at the
// end; beside it the same rows added hidden (BM_GridAddRows) in the same run.
void BM_GridAddRowsShown(benchmark::State& state) {
    ShownGrid shown(0);
    for (auto _ : state) {
        shown.grid->SetAutoRepaint(0);
        for (int from = 0; from < kRows; from += 1000) {
            AddRows(*shown.grid, 1000, from);
            shown.grid->RepaintProgress();
        }
        shown.grid->SetAutoRepaint(1);
        state.PauseTiming();
        shown.grid->ClearRows();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridAddRowsShown)->Unit(benchmark::kMillisecond);

// The same with a repaint per row (the automatic repaint on), over 2,000
// rows: what a bulk add avoids.
void BM_GridAddRowsShownPerRow(benchmark::State& state) {
    constexpr int kFew = 2000;
    ShownGrid shown(0);
    for (auto _ : state) {
        AddRows(*shown.grid, kFew);
        state.PauseTiming();
        shown.grid->ClearRows();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFew);
}
BENCHMARK(BM_GridAddRowsShownPerRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rg_ui::CApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
