// One press of the notepad's calculation (F2 on the whole page, through the
// notepad window's command), as the window's thread spends it: the page
// opened from a file, Ctrl+A, F2. Prints for the page the thread's CPU for
// the press, the peak of resident memory the press added, and how many lines
// it took. Built alike from an earlier tree by compare_calculation_press.sh.
//
//   bench_calculation_press numbers|sums|words   (runs offscreen)
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return -1;
}

// The pages the press is measured on, 4 MB each, LF line ends.
std::string Page(const std::string& kind) {
    std::mt19937 random(1);
    std::string page;
    if (kind == "numbers") { // 2,000,000 lone numbers: a column of amounts
        for (int i = 0; i < 2000000; ++i) {
            page += static_cast<char>('0' + random() % 10);
            page += '\n';
        }
    } else if (kind == "sums") { // 1,000,000 short sums
        for (int i = 0; i < 1000000; ++i) {
            page += "1+1\n";
        }
    } else if (kind == "words") { // 1,000,000 words
        for (int i = 0; i < 1000000; ++i) {
            page += "abc\n";
        }
    }
    return page;
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "numbers";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/rg_bench_press_XXXXXX";
    if (!mkdtemp(folder)) {
        return 1;
    }
    SetProgramFolderForTests(CWString::FromUtf8(folder));
    rg_ui::seams::ScriptMessageBoxAnswers({});
    QApplication app(argc, argv);
    InstallCoreUiHooks();
    const std::string path = std::string(folder) + "/page.txt";
    {
        const std::string page = Page(kind);
        if (page.empty()) {
            std::fprintf(stderr, "unknown page %s\n", kind.c_str());
            return 2;
        }
        std::ofstream(path, std::ios::binary) << page;
    }
    const int status = 0;
    {
        rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
        window.Embedded = 1;
        window.CreateForm();
        window.Show();
        PumpMessages();
        window.OpenFiles({CWString::FromUtf8(path)});
        PumpMessages();
        rg_JiShiBenWenDang* document = window.CurrentDocument();
        if (!document) {
            std::fprintf(stderr, "the page did not open\n");
            return 3;
        }
        const int lines = document->Editor.GetLineCount();
        document->Editor.SendEditor(SCI_SELECTALL);
        // The peak from here on is the press's.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKb("VmRSS");
        const double start = ThreadCpuMs();
        window.OnMenuCommand(nullptr, 0, kCmdEvaluateSelection);
        const double cpu = ThreadCpuMs() - start;
        const long peak = StatusKb("VmHWM") - before;
        const CWString note = document->CalculationNote;
        std::printf("%s: %d lines, press %.1f ms CPU, peak +%.1f MB, modified %d, note \"%s\"\n", kind.c_str(), lines,
                    cpu, static_cast<double>(peak) / 1024.0, document->State == kDocumentModified ? 1 : 0,
                    note.ToUtf8().c_str());
        std::printf("#FIGURES %.3f %.3f\n", cpu, static_cast<double>(peak) / 1024.0);
        // A modified page would ask to be saved: the process ends here.
        std::fflush(stdout);
        std::filesystem::remove_all(folder);
        std::_Exit(status);
    }
}
