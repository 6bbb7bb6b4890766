// The fetched news icon's path from its bytes to the picture the banner
// shows (DrawNewsIcon: handed to the drawing helper, checked and drawn
// there, its pixels taken back and made a picture), beside the same icon
// drawn in this process (the floor: what drawing alone costs). Wall time is
// what the user waits for the icon; CPU time is this thread's alone, the
// program's own share (the helper's is not in it). Icons: a plain one, and
// one of 10,000 unclosed "url(#" references (50 KB) in one attribute.
// compare_news_icon.sh runs it against an older tree.
#include "WindowBenchMain.h"

#include "base/CMemBlock.h"
#include "base/LimitedChild.h"
#include "base/ui/SvgDocument.h"
#include "controls/SvgIcons.h"
#include "mainwindow/detail/BannerLayout.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kSide = 55;

const std::string kHead = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)";

std::string PlainIcon() {
    return kHead + R"(<circle cx="12" cy="12" r="10" fill="#FF8800"/><rect x="6" y="6" width="12" height="12" )"
                   R"(fill="#0000FF" opacity="0.5"/></svg>)";
}

std::string ReferencesIcon() {
    std::string references;
    while (references.size() + 5 <= 50 * 1024) {
        references += "url(#";
    }
    return kHead + R"(<rect width="24" height="24" fill=")" + references + R"("/></svg>)";
}

const std::string& Icon(int which) {
    static const std::string plain = PlainIcon();
    static const std::string references = ReferencesIcon();
    return which == 0 ? plain : references;
}

// Fetched bytes to the shown picture, through the helper.
void BM_NewsIconToPicture(benchmark::State& state) {
    const std::string& icon = Icon(static_cast<int>(state.range(0)));
    const CMemBlock reply(icon.data(), static_cast<int>(icon.size()));
    bool shown = false;
    for (auto _ : state) {
        const banner_detail::NewsIconDrawing drawing =
            banner_detail::DrawNewsIcon(reply, kSide, kSide, kIconFormatPng, 0);
        shown = !drawing.Picture.IsEmpty();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(shown ? "shown" : "dropped");
}
BENCHMARK(BM_NewsIconToPicture)->Arg(0)->ArgName("plain")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_NewsIconToPicture)->Arg(1)->ArgName("references")->Unit(benchmark::kMillisecond)->Iterations(2);

// The plain icon drawn here, no helper: the floor of the path above.
void BM_NewsIconDrawnInProcess(benchmark::State& state) {
    const std::string& icon = Icon(0);
    for (auto _ : state) {
        const auto document = rg_ui::SvgDocument::LoadFromData(icon.data(), icon.size());
        const rg_ui::SvgBitmap bitmap = document->RenderToBitmap(kSide, kSide, 0);
        benchmark::DoNotOptimize(bitmap.Data());
    }
}
BENCHMARK(BM_NewsIconDrawnInProcess)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The helper beside this program's build, as beside the program.
    SetHelperProgramFolderForTests(RG_ICON_HELPER_DIR);
    return RunWindowBenchmarks(argc, argv, "rg-bench-news-icon");
}
