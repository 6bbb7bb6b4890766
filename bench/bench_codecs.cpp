// Digests of a large file and decoding of a large GBK text.
// The file comes from RG_BENCH_FILE (bench/compare_digest.sh makes it), else
// a 256 MiB file under /tmp is made on first use.
#include "base/CodePage.h"
#include "base/Digest.h"
#include "base/FileNameCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// 256 × 1024 × 1024 = 268,435,456 bytes; it is both the size the existing file must match and the
// byte count each MD5 iteration reports.
constexpr long long kFileSize = 256LL * 1024 * 1024;

std::string BenchFile() {
    const char* env = std::getenv("RG_BENCH_FILE");
    // An unset or empty RG_BENCH_FILE both fall back to the /tmp path.
    std::string path = env != nullptr && *env != '\0' ? env : "/tmp/rg_bench_256m.bin";
    struct stat st {};
    // The file is rewritten whenever it is missing or its size differs, so a shorter or longer
    // file at that path is replaced rather than digested.
    if (stat(path.c_str(), &st) != 0 || st.st_size != kFileSize) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string block(1024 * 1024, '\0');
        unsigned x = 1;
        // 256 rounds of one 1 MiB block, each block refilled from the running state so no two
        // blocks repeat.
        for (long long written = 0; written < kFileSize; written += static_cast<long long>(block.size())) {
            for (char& b : block) {
                x = x * 214013 + 2531011;
                // The cast keeps bits 16 to 23 of the state, skipping its low bits.
                b = static_cast<char>(x >> 16);
            }
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    return path;
}

void BM_Md5File(benchmark::State& state) {
    // The path is made once, outside the timed loop.
    const CWString path = NativeToPath(BenchFile());
    for (auto _ : state) {
        const DigestFileResult r = DigestFileHex(DigestAlgorithm::Md5, path);
        if (!r.Ok()) {
            state.SkipWithError("digest failed");
            break;
        }
        benchmark::DoNotOptimize(r.hex.GetText());
    }
    // Each iteration counts as one whole file.
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_Md5File)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256Memory(benchmark::State& state) {
    // Ranges of 64 bytes and 1 MiB, all 'x'.
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sha256Hex(bytes).GetText());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha256Memory)->Arg(64)->Arg(1 << 20);

// 50 MB of typical Chinese text in GBK: mostly two-byte characters with ASCII between.
std::string GbkText(size_t size) {
    const std::string line = "\xD6\xD0\xCE\xC4\xCE\xC4\xBC\xFE\xC3\xFB_2024-01-01 \xB2\xE2\xCA\xD4.txt\r\n";
    std::string bytes;
    bytes.reserve(size + line.size());
    while (bytes.size() < size) {
        bytes += line;
    }
    // The cut to exactly size bytes can end in the middle of a two-byte character.
    bytes.resize(size);
    return bytes;
}

void BM_DecodeGbk(benchmark::State& state) {
    const std::string bytes = GbkText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const DecodeResult r = DecodeText(bytes, CodePages::kGbk);
        benchmark::DoNotOptimize(r.text.GetText());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeGbk)->Arg(50 * 1000 * 1000)->Unit(benchmark::kMillisecond);

void BM_EncodeGbk(benchmark::State& state) {
    // The text to encode is decoded outside the timed loop; the bytes reported are the GBK input
    // size.
    const CWString text = DecodeText(GbkText(static_cast<size_t>(state.range(0))), CodePages::kGbk).text;
    for (auto _ : state) {
        const EncodeResult r = EncodeText(text, CodePages::kGbk);
        benchmark::DoNotOptimize(r.bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeGbk)->Arg(50 * 1000 * 1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
