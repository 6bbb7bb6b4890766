#include "base/ui/SvgHelper.h"

#include "base/CWString.h"
#include "base/Confinement.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace rg_ui {

namespace {

std::atomic<int> g_wallClockForTests{0};

// What the helper keeps of our environment: where its libraries, plugins and
// fonts are, and the sanitizer settings of a test build. Nothing that names
// a display: it draws offscreen.
constexpr const char* kKeptVariables[] = {
    "HOME",           "LD_LIBRARY_PATH", "QT_PLUGIN_PATH",  "FONTCONFIG_FILE", "FONTCONFIG_PATH", "XDG_CONFIG_HOME",
    "XDG_CACHE_HOME", "XDG_DATA_HOME",   "XDG_DATA_DIRS",   "ASAN_OPTIONS",    "UBSAN_OPTIONS",   "LSAN_OPTIONS",
    "TSAN_OPTIONS",
};

std::vector<std::string> HelperEnvironment() {
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "MALLOC_ARENA_MAX=1"};
    for (const char* name : kKeptVariables) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    return environment;
}

// The reason the helper wrote before it read a byte: its first line, in
// plain printable characters, short.
std::string WhyUnconfined(const std::string& messages) {
    std::string why;
    for (const char c : messages) {
        if (c == '\n' || why.size() >= 200) {
            break;
        }
        why += c >= 0x20 && c < 0x7f ? c : '?';
    }
    return why.empty() ? why : ": " + why;
}

std::string EndingText(const ChildRun& run) {
    switch (run.Ending) {
    case ChildEnding::NotStarted:
        return "the drawing helper did not start";
    case ChildEnding::Exited:
        if (run.ExitCode == kSvgHelperUnconfined) {
            return "the drawing helper could not confine itself" + WhyUnconfined(run.Messages);
        }
        return "the drawing helper gave up (" + std::to_string(run.ExitCode) + ")";
    case ChildEnding::Signalled:
        return "the drawing helper ran out of its CPU or memory";
    case ChildEnding::WallClock:
        return "the drawing helper took too long";
    case ChildEnding::TooMuchOutput:
        return "the drawing helper gave too much";
    case ChildEnding::Stopped:
        return "stopped";
    }
    return {};
}

bool ParseNumber(std::string_view text, std::uint32_t& value, int base) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

void Silent(QtMsgType, const QMessageLogContext&, const QString&) {}

bool WriteAll(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The helper's reason as the program keeps it: its output may be anything,
// so only printable ASCII of it, the rest as '?'.
std::string ReasonText(const std::vector<std::uint8_t>& output) {
    std::string reason;
    for (const std::uint8_t byte : output) {
        if (reason.size() >= kSvgHelperMaxReason) {
            break;
        }
        reason += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    }
    return reason.empty() ? std::string("the drawing helper refused it") : reason;
}

} // namespace

bool HoldsClosingSvgTag(const void* data, std::size_t size) {
    return CWString::FromUtf8(std::string_view(static_cast<const char*>(data), size)).FindNoCase(u"</svg>") >= 0;
}

std::string FetchedIconRefusal(const void* data, std::size_t size) {
    if (size == 0) {
        return "empty";
    }
    if (size > kSvgHelperMaxInput) {
        return "over " + std::to_string(kSvgHelperMaxInput) + " bytes";
    }
    if (!HoldsClosingSvgTag(data, size)) {
        return "no </svg>";
    }
    return SvgDocument::CheckIcon(data, size).Reason;
}

HelperDrawing DrawSvgInHelper(const void* data, std::size_t size, int width, int height,
                              std::uint32_t backgroundRgba, ChildStopper* stopper) {
    HelperDrawing drawing;
    if (width <= 0 || height <= 0 || width > kSvgHelperMaxSide || height > kSvgHelperMaxSide ||
        size > kSvgHelperMaxInput) {
        drawing.Failure = "too large to draw";
        return drawing;
    }
    char background[16];
    const auto printed = std::to_chars(background, background + sizeof background, backgroundRgba, 16);
    ChildLimits limits;
    if (const int wall = g_wallClockForTests.load(); wall > 0) {
        limits.WallMilliseconds = wall;
    }
    const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    limits.MaxOutputBytes = std::max(expected, kSvgHelperMaxReason);
    const ChildRun run =
        RunLimitedChild(HelperProgramPath(kSvgHelperProgram),
                        {std::to_string(width), std::to_string(height), std::string(background, printed.ptr)},
                        HelperEnvironment(), {static_cast<const std::uint8_t*>(data), size}, limits, stopper);
    if (run.Ending == ChildEnding::Exited && run.ExitCode == kSvgHelperRefused) {
        drawing.Failure = ReasonText(run.Output);
        return drawing;
    }
    if (run.Ending != ChildEnding::Exited || run.ExitCode != 0) {
        drawing.Failure = EndingText(run);
        return drawing;
    }
    if (run.Output.size() != expected) {
        drawing.Failure = "the drawing helper gave " + std::to_string(run.Output.size()) + " bytes, not " +
                          std::to_string(expected);
        return drawing;
    }
    drawing.Pixels = SvgBitmap(width, height);
    std::memcpy(drawing.Pixels.Data(), run.Output.data(), expected);
    return drawing;
}

void SetSvgHelperWallClockForTests(int milliseconds) {
    g_wallClockForTests.store(milliseconds);
}

int RunSvgHelper(int argc, char** argv) {
    // Before a byte is read: the address space (the parent set the other
    // limits), and no way to change a file or reach anything outside. Where
    // the kernel cannot confine it, it draws nothing.
    if (!LimitOwnAddressSpace(ChildLimits{}.AddressSpaceBytes)) {
        return 2;
    }
    if (const Confined confined = ConfineToReading(); !confined) {
        const std::string line = confined.Failure + "\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
        _exit(kSvgHelperUnconfined);
    }
    // From here every end is _exit: confined, a sanitizer build's leak check
    // cannot start the process it traces from at a normal exit.
    KeepThreadsSmall();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t background = 0;
    if (argc != 4 || !ParseNumber(argv[1], width, 10) || !ParseNumber(argv[2], height, 10) ||
        !ParseNumber(argv[3], background, 16) || width == 0 || height == 0 || width > kSvgHelperMaxSide ||
        height > kSvgHelperMaxSide) {
        _exit(2);
    }
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0 || data.size() + static_cast<std::size_t>(n) > kSvgHelperMaxInput) {
            _exit(3);
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    // Every check of the data is made here, under the limits: the program
    // never reads it.
    if (const std::string refusal = FetchedIconRefusal(data.data(), data.size()); !refusal.empty()) {
        const std::string_view reason = std::string_view(refusal).substr(0, kSvgHelperMaxReason);
        _exit(WriteAll(reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size()) ? kSvgHelperRefused : 5);
    }
    qInstallMessageHandler(Silent);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    const QGuiApplication application(qtArgc, qtArgv);
    const auto document = SvgDocument::LoadFromData(data.data(), data.size());
    if (!document) {
        _exit(4);
    }
    const SvgBitmap bitmap =
        document->RenderToBitmap(static_cast<int>(width), static_cast<int>(height), background);
    if (bitmap.IsNull() || !WriteAll(bitmap.Data(), static_cast<std::size_t>(bitmap.Stride()) * bitmap.Height())) {
        _exit(5);
    }
    // Nothing to tidy: the process ends here.
    _exit(0);
}

} // namespace rg_ui
