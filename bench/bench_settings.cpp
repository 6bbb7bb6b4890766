// Loading and saving a settings file of 50 sections x 200 keys.

#include "core/rg_QiaolunPeiZhiLei.h"

#include "base/FileNameCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// kSections × kKeys gives 50 × 200 = 10,000 keys, each value ending in its own key name, so the
// saved file is large enough for load and save times to be measured in milliseconds.
constexpr int kSections = 50;
constexpr int kKeys = 200;

struct Fixture {
    Fixture() {
        folder = "/tmp/rg-bench-settings-XXXXXX";
        // mkdtemp replaces the six X characters in place with a unique suffix, which is why folder
        // is a mutable std::string; if no folder can be made, the bench aborts rather than run
        // without a file.
        if (!mkdtemp(folder.data())) {
            std::abort();
        }
        path = NativeToPath(folder) + u"/软件配置.ini";
        for (int s = 0; s < kSections; ++s) {
            CWString section(u"面板");
            section.AppendInt(s);
            for (int k = 0; k < kKeys; ++k) {
                CWString key(u"编辑框选项");
                key.AppendInt(k);
                settings.SetValue(section, key, u"D:/某个文件夹/子文件夹/一些值 " + key);
            }
        }
        // BM_SettingsLoad reads this saved file back, so a failed save aborts instead of timing a
        // load of nothing.
        if (!settings.Save(path)) {
            std::abort();
        }
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    CWString path;
    rg_QiaolunPeiZhiLei settings;
};

Fixture& TheFixture() {
    // A function-local static is built once, on first call, and shared by all three benchmarks;
    // BM_SettingsSaveChanged leaves its key "计数" in these settings for the benches after it.
    static Fixture fixture;
    return fixture;
}

void BM_SettingsLoad(benchmark::State& state) {
    Fixture& f = TheFixture();
    // A second object, not the fixture's, so the round times the parse of the file on disk; the
    // one object is reused across rounds.
    rg_QiaolunPeiZhiLei settings;
    for (auto _ : state) {
        settings.Load(f.path, rg_QiaolunPeiZhiLei::LoadWithFallback);
        benchmark::DoNotOptimize(settings.SectionIndex.GetCount());
    }
}
BENCHMARK(BM_SettingsLoad)->Unit(benchmark::kMillisecond);

// A changed value: serialise, hash and write the file atomically.
void BM_SettingsSaveChanged(benchmark::State& state) {
    Fixture& f = TheFixture();
    // The counter gives each round a new value ("v1", "v2", ...), so every Save sees a change and
    // writes the file.
    int round = 0;
    for (auto _ : state) {
        CWString value(u"v");
        value.AppendInt(++round);
        f.settings.SetValue(u"面板0", u"计数", value);
        if (!f.settings.Save(f.path)) {
            state.SkipWithError("save failed");
        }
    }
}
BENCHMARK(BM_SettingsSaveChanged)->Unit(benchmark::kMillisecond);

// Nothing changed: serialise and hash only.
void BM_SettingsSaveUnchanged(benchmark::State& state) {
    Fixture& f = TheFixture();
    // One untimed save first brings the file in line with the current settings, including any "计数"
    // left by the previous bench, so every timed save finds nothing changed.
    f.settings.Save(f.path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.settings.Save(f.path));
    }
}
BENCHMARK(BM_SettingsSaveUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
