// Opening a large text file the way the notepad and the duplicate check do:
// read, detect the encoding (a GBK file runs the full UTF-8 scan), decode;
// beside the same read from a mapping, as it was done before files were read
// into memory. The 50 MB files are made once under /tmp.
#include "bench/MappedPeer.h"

#include "base/CodePage.h"
#include "base/FileContent.h"
#include "base/FileNameCodec.h"
#include "core/TextFiles.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr long long kFileSize = 50LL * 1000 * 1000;

// Chinese text with ASCII punctuation and line breaks, as a novel saved by an
// old Windows editor would be.
std::string NovelFile(const char* path, const char16_t* encoding) {
    struct stat st {};
    if (stat(path, &st) == 0 && st.st_size == kFileSize) {
        return path;
    }
    const std::u16string line = u"第一章 天下大势，分久必合，合久必分。周末七国分争，并入于秦。Chapter 1, 123.\r\n";
    std::string chunk;
    while (chunk.size() < 1024 * 1024) {
        chunk += EncodeText(line, encoding).bytes;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (long long written = 0; written < kFileSize;) {
        const long long n = std::min<long long>(static_cast<long long>(chunk.size()), kFileSize - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    return path;
}

std::string GbkFile() {
    return NovelFile("/tmp/rg_bench_gbk_50m.txt", u"GBK");
}

std::string Utf8File() {
    return NovelFile("/tmp/rg_bench_utf8_50m.txt", u"UTF-8");
}

void BM_ReadTextFileGbk(benchmark::State& state) {
    const CWString path = NativeToPath(GbkFile());
    for (auto _ : state) {
        CWString encoding;
        const CWString text = ReadTextFile(path, encoding, nullptr, CWString());
        benchmark::DoNotOptimize(text.GetText());
        if (encoding != u"GBK") {
            state.SkipWithError("detected the wrong encoding");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ReadTextFileGbk)->Unit(benchmark::kMillisecond);

// The notepad's read: the file opened once, its bytes mapped or read, then
// detected and decoded, beside the read by name of the same file.
void ReadNamed(benchmark::State& state, const std::string& file, const char16_t* expected) {
    const CWString path = NativeToPath(file);
    for (auto _ : state) {
        CWString encoding;
        NamedFile read;
        bool nameHeld = false;
        const CWString text = ReadNamedTextFile(path, encoding, nullptr, CWString(), read, nameHeld);
        benchmark::DoNotOptimize(text.GetText());
        if (encoding != expected || !nameHeld) {
            state.SkipWithError("detected the wrong encoding");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void ReadByName(benchmark::State& state, const std::string& file, const char16_t* expected) {
    const CWString path = NativeToPath(file);
    for (auto _ : state) {
        CWString encoding;
        const CWString text = ReadTextFile(path, encoding, nullptr, CWString());
        benchmark::DoNotOptimize(text.GetText());
        if (encoding != expected) {
            state.SkipWithError("detected the wrong encoding");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_ReadNamedTextFileGbk(benchmark::State& state) {
    ReadNamed(state, GbkFile(), u"GBK");
}
BENCHMARK(BM_ReadNamedTextFileGbk)->Unit(benchmark::kMillisecond);

void BM_ReadTextFileUtf8(benchmark::State& state) {
    ReadByName(state, Utf8File(), u"UTF-8");
}
BENCHMARK(BM_ReadTextFileUtf8)->Unit(benchmark::kMillisecond);

void BM_ReadNamedTextFileUtf8(benchmark::State& state) {
    ReadNamed(state, Utf8File(), u"UTF-8");
}
BENCHMARK(BM_ReadNamedTextFileUtf8)->Unit(benchmark::kMillisecond);

// The peer: detected and decoded straight from a mapping of the file.
void FromMapping(benchmark::State& state, const std::string& file, const char16_t* expected) {
    for (auto _ : state) {
        CWString encoding;
        const CWString text = ReadTextFromMapping(file, encoding);
        benchmark::DoNotOptimize(text.GetText());
        if (encoding != expected) {
            state.SkipWithError("detected the wrong encoding");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_MappedPeerGbk(benchmark::State& state) {
    FromMapping(state, GbkFile(), u"GBK");
}
BENCHMARK(BM_MappedPeerGbk)->Unit(benchmark::kMillisecond);

void BM_MappedPeerUtf8(benchmark::State& state) {
    FromMapping(state, Utf8File(), u"UTF-8");
}
BENCHMARK(BM_MappedPeerUtf8)->Unit(benchmark::kMillisecond);

// The parts on their own: the UTF-8 scan, and the read alone.
void BM_DetectEncodingGbk(benchmark::State& state) {
    CMemBlock bytes;
    ReadFileBytes(NativeToPath(GbkFile()), bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DetectEncoding(bytes, false, nullptr, CWString()));
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_DetectEncodingGbk)->Unit(benchmark::kMillisecond);

void BM_ReadFileBytes(benchmark::State& state) {
    const CWString path = NativeToPath(GbkFile());
    for (auto _ : state) {
        CMemBlock bytes;
        ReadFileBytes(path, bytes);
        benchmark::DoNotOptimize(bytes.GetData());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
