/*
 * Measures text widths and heights for owner-drawn controls and fits text into a width. Extents
 * are cached process-wide per FontText slot and per 64-bit text hash. Texts longer than 5000 code
 * units are estimated from their byte length in the system code page instead of being measured.
 * The DPI factor is read once from DrawingScale and reused by the estimate and by scaling.
 * MeasureTextBlock splits text at "\r\n" and measures each line through the cache.
 * TruncateTextToWidth cuts with "..", and ElideTextToWidth elides the middle with "…" while
 * keeping the extension; both use binary searches over the kept length.
 */
#include "controls/TextMeasure.h"

#include "base/CodePage.h"
#include "base/ui/CDrawSurface.h"
#include "base/ui/CWinControl.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/NativeFont.h"
#include "core/rg_QiaolunPeiZhiLei.h"
#include "text/PathText.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

// 0.0 means the factor has not been read yet; GetDpiFactor fills it on its first call.
double DpiFactor = 0.0;

namespace {

constexpr int kMeasureLimit = 5000; // longer texts are estimated, not measured
// The weight of the font size per byte in the estimate, applied together with the DPI factor.
constexpr double kEstimateFactor = 0.6;

// The program-wide extent cache: a slot per FontText in order of first use,
// and per slot the widths and heights by text hash. Never cleared during a run.
struct TextExtentCache {
    // Maps each FontText to a slot index; a new FontText gets the next slot, and the same index
    // selects its table in both vectors.
    std::unordered_map<std::u16string, int> FontSlots;
    std::vector<std::unordered_map<std::uint64_t, int>> WidthTables;
    std::vector<std::unordered_map<std::uint64_t, int>> HeightTables;

    int SlotOf(const CWString& fontText) {
        // try_emplace offers the current table count as the slot, and that value is kept only for
        // a new key. The two vectors then grow together, so the slot is valid in both.
        auto [it, added] = FontSlots.try_emplace(fontText.ToU16(), static_cast<int>(WidthTables.size()));
        if (added) {
            WidthTables.emplace_back();
            HeightTables.emplace_back();
        }
        return it->second;
    }
};

TextExtentCache& Cache() {
    static TextExtentCache cache;
    return cache;
}

enum class Extent { Width, Height };

int MeasureCached(const CDrawSurface& painter, const CWString& text, const CWString& fontText, Extent wanted) {
    TextExtentCache& cache = Cache();
    const auto slot = static_cast<std::size_t>(cache.SlotOf(fontText));
    // Entries are keyed by hash alone, so two texts with equal 64-bit hashes share an entry.
    const std::uint64_t hash = TextHash64(text);
    auto& table = wanted == Extent::Width ? cache.WidthTables[slot] : cache.HeightTables[slot];
    if (const auto found = table.find(hash); found != table.end()) {
        return found->second;
    }
    const TextExtent extent = painter.MeasureText(text);
    // Without a usable font there is no line height; such a zero must not
    // stand for the text for the rest of the run.
    if (extent.cy > 0) {
        // One measurement fills both tables, so a later request for the other extent of the same
        // text is a hit.
        cache.WidthTables[slot][hash] = extent.cx;
        cache.HeightTables[slot][hash] = extent.cy;
    }
    return wanted == Extent::Width ? extent.cx : extent.cy;
}

// Measures the first `length` code units; a prefix longer than 5000 units is estimated.
int PrefixWidth(const CDrawSurface& painter, const CWString& text, int length, int fontSize) {
    return MeasurePainterTextWidth(painter, text.Left(length), fontSize);
}

} // namespace

double GetDpiFactor() {
    // Only a value of 0.0 triggers a read, so a DrawingScale of 0 would be read again on each
    // call.
    if (DpiFactor == 0.0) {
        DpiFactor = DrawingScale();
    }
    return DpiFactor;
}

std::uint64_t TextHash64(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // A position-weighted polynomial that wraps mod 2^64: h = h x 31 + (i + 1) x byte. For the
        // bytes {1,2}, h is 1 and then 31 + 4 = 35, and the result is 2 x 35 + BlockHash.
        h = h * 31u + static_cast<std::uint64_t>(i + 1) * b[i];
    }
    // Widening through uint32 keeps a negative BlockHash from being sign-extended.
    const auto g = static_cast<std::uint64_t>(static_cast<std::uint32_t>(BlockHash(bytes, size)));
    return static_cast<std::uint64_t>(size) * h + g;
}

std::uint64_t TextHash64(const CWString& text) {
    // Hashes the UTF-16 code units as raw bytes, two bytes per unit.
    return TextHash64(text.GetText(), static_cast<std::size_t>(text.GetLength()) * sizeof(char16_t));
}

// Keeps the low 16 bits of each, a in the low word and b in the high word. a = 0x12345 and b = 1
// give 0x00012345, because the high bits of a are dropped.
std::int32_t PackLowWords(int a, int b) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(a) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(b) & 0xFFFFu) << 16));
}

int MeasureTextWidth(const CDrawSurface& painter, const CWString& text, CWString& fontText) {
    // An empty fontText is rewritten in the caller's variable, so later calls with that variable
    // use the default font's slot.
    if (fontText.IsEmpty()) {
        fontText = CWString::Const(rg_ui::kDefaultFontText);
    }
    return MeasureCached(painter, text, fontText, Extent::Width);
}

int MeasureTextHeight(const CDrawSurface& painter, const CWString& text, const CWString& fontText) {
    return MeasureCached(painter, text, fontText, Extent::Height);
}

int MeasureTextBlock(const CDrawSurface& painter, CWString& fontText, rg_WenBenShuZuLei& lines,
                     rg_ZhengShuShuZuLei& widths, rg_ZhengShuShuZuLei& heights, int& totalHeight, int lineGap,
                     const CWString& text) {
    // With an empty text, the lines already in the array are measured as they stand.
    if (!text.IsEmpty()) {
        lines.RemoveAll();
        int start = 0;
        for (;;) {
            const int end = text.Find(u"\r\n", start);
            // Mid with -1 takes the rest of the text, so a trailing "\r\n" adds a final empty
            // line.
            lines.Add(text.Mid(start, end < 0 ? -1 : end - start));
            if (end < 0) {
                break;
            }
            start = end + 2;
        }
    }
    // An empty line is measured as EmptyLineSample so it still takes a line's height.
    const CWString emptyLine = CWString::Const(EmptyLineSample);
    totalHeight = 0;
    int widest = 0;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const CWString& line = lines.GetAt(i).IsEmpty() ? emptyLine : lines.GetAt(i);
        const int width = MeasureTextWidth(painter, line, fontText);
        // widths and heights are appended to, and entries already in them remain.
        widths.Add(width);
        if (width > widest) {
            widest = width;
        }
        // The gap goes only between lines: three lines of 16 with gap 2 give 52.
        if (i > 0) {
            totalHeight += lineGap;
        }
        const int height = MeasureTextHeight(painter, line, fontText);
        heights.Add(height);
        totalHeight += height;
    }
    return widest;
}

int TruncateTextToWidth(const CDrawSurface& painter, CWString& text, int maxWidth, int dotsWidth, int fontSize) {
    const int width = MeasurePainterTextWidth(painter, text, fontSize);
    // A dotsWidth of 0 means the width of ".." is measured here.
    if (dotsWidth == 0) {
        dotsWidth = painter.MeasureText(CWString::Const(u"..")).cx;
    }
    // Returns 0 when the text is left as it was and 1 when it was cut.
    if (width <= maxWidth) {
        return 0;
    }
    const int room = maxWidth - dotsWidth;
    // When not even the dots fit, the text becomes empty and 0 is returned.
    if (room < 0) {
        text.Empty();
        return 0;
    }
    // The longest prefix that fits the room: prefix widths grow with the
    // length, so a binary search finds it in a few measurements.
    int fits = 0;
    int tooWide = text.GetLength(); // the whole text is known to be too wide
    // fits is a length known to fit (0 does, since room >= 0) and tooWide is one known not to; the
    // loop ends when the two are adjacent.
    while (tooWide - fits > 1) {
        const int middle = fits + (tooWide - fits) / 2;
        if (PrefixWidth(painter, text, middle, fontSize) <= room) {
            fits = middle;
        } else {
            tooWide = middle;
        }
    }
    // Never leave half of a surrogate pair before the dots.
    if (fits > 0 && IsHighSurrogate(text[fits - 1])) {
        --fits;
    }
    text.Truncate(fits);
    text += u"..";
    return 1;
}

CWString ElideMiddle(const CWString& text, int maxWidth, const std::function<int(const CWString&)>& width,
                     int keptEnd) {
    if (width(text) <= maxWidth) {
        return text;
    }
    const int length = text.GetLength();
    const auto cut = [&](int kept) {
        // The end takes the extension but at most two thirds: the start
        // of a name tells it apart as well.
        int tail = std::max(kept / 2, std::min(keptEnd, kept * 2 / 3));
        int head = kept - tail;
        // Never half of a surrogate pair beside the "…".
        if (head > 0 && IsHighSurrogate(text[head - 1])) {
            --head;
        }
        if (tail > 0 && IsLowSurrogate(text[length - tail])) {
            --tail;
        }
        return text.Left(head) + u"…" + text.Right(tail);
    };
    // The most characters kept whose cut still fits; none leaves "…".
    int low = 0;
    // Keeping all characters would only add "…" to a text already too wide, so the search stops at
    // length - 1.
    int high = length - 1;
    while (low < high) {
        // Rounding the midpoint up makes low move on every fit, so the search always ends; low 0
        // gives the bare "…".
        const int mid = (low + high + 1) / 2;
        if (width(cut(mid)) <= maxWidth) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return cut(low);
}

int ExtensionLength(const CWString& name) {
    // Only the file name part is searched, so a dot in a folder name never counts as an extension.
    const CWString fileName = GetFileName(name);
    const int dot = fileName.ReverseFind(u'.');
    // "a.tar.gz" gives 3, the length of ".gz" including its dot.
    return dot <= 0 ? 0 : fileName.GetLength() - dot; // ".bashrc" has none
}

int ElideTextToWidth(const CDrawSurface& painter, CWString& text, int maxWidth, int fontSize, int keptEnd) {
    const auto width = [&](const CWString& t) { return MeasurePainterTextWidth(painter, t, fontSize); };
    // A negative keptEnd keeps the extension of the text.
    CWString shown = ElideMiddle(text, maxWidth, width, keptEnd < 0 ? ExtensionLength(text) : keptEnd);
    if (shown == text) {
        return 0;
    }
    // ElideMiddle can return the bare "…" even when that is too wide; it is then replaced by an
    // empty text.
    if (width(shown) > maxWidth) {
        shown.Empty(); // not even "…" fits
    }
    text = std::move(shown);
    return 1;
}

int MeasurePainterTextWidth(const CDrawSurface& painter, const CWString& text, int fontSize) {
    if (text.GetLength() > kMeasureLimit) {
        return EstimateTextWidth(text, fontSize, kEstimateFactor);
    }
    return painter.MeasureText(text).cx;
}

int EstimateTextWidth(const CWString& text, int fontSize, double factor) {
    const double d = GetDpiFactor() * factor;
    // n is the byte count in the system code page, so a character that takes two bytes counts
    // twice.
    const auto n = static_cast<double>(EncodeText(text.View(), CodePages::kSystem).bytes.size());
    // Width = n x d x (fontSize + 3.5), where d is the DPI factor x factor. For example, 10 bytes
    // at fontSize 12, DPI factor 1 and factor 0.6 give 10 x 0.6 x 15.5 = 93.
    return static_cast<int>(fontSize * n * d + 3.5 * d * n);
}

int ScaleByDpi(int length) {
    // Truncates toward zero: 15 at 1.25 gives 18.
    return static_cast<int>(length * GetDpiFactor());
}

void MoveIfChanged(CWinControl& window, int left, int top, int width, int height) {
    if (window.GetLeft() != left || window.GetTop() != top || window.GetWidth() != width ||
        window.GetHeight() != height) {
        window.Move(left, top, width, height);
    }
}

void ResetTextExtentCacheForTests() {
    // Drops every font slot and extent; DpiFactor keeps its value.
    Cache() = TextExtentCache();
}
