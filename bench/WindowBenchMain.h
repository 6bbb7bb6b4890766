#pragma once
// main() of the benchmarks that make the main window: offscreen unless
// QT_QPA_PLATFORM says otherwise, the window's settings and icon cache in a
// throwaway program folder, message boxes answered at once. `beforeQuit`
// lets windows the benchmarks kept go while the application still exists.

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/ui/Application.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

inline int RunWindowBenchmarks(int argc, char** argv, const char* folderStem,
                               const std::function<void()>& beforeQuit = {}) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = std::string("/tmp/") + folderStem + "-XXXXXX";
    if (!mkdtemp(folder.data())) {
        return 1;
    }
    SetProgramFolderForTests(NativeToPath(folder));
    rg_ui::CApplication app(argc, argv);
    RegisterIconResources();
    rg_ui::seams::ScriptMessageBoxAnswers({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeQuit) {
        beforeQuit();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
