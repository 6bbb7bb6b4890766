#include "mainwindow/detail/BannerLayout.h"

#include "base/Http.h"
#include "base/ShownName.h"
#include "controls/SvgIcons.h"

#include <algorithm>
#include <mutex>

namespace banner_detail {

namespace {

// Resource numbers and sizes of the banner pictures, one row per scale range.
constexpr BannerPictureRow kPictureRows[] = {
    {{565, 209, 70}, {570, 52, 52}, {575, 69, 52}, {580, 43, 51}},
    {{566, 262, 87}, {571, 64, 64}, {576, 85, 64}, {581, 54, 64}},
    {{567, 318, 105}, {572, 80, 80}, {577, 106, 80}, {582, 68, 80}},
    {{568, 368, 122}, {573, 96, 96}, {578, 128, 96}, {583, 82, 96}},
    {{569, 422, 140}, {574, 112, 112}, {579, 148, 112}, {584, 96, 112}},
};

} // namespace

int PictureRowForScale(double scale) noexcept {
    const double bounds[] = {1.0, 1.25, 1.5, 1.75};
    for (int row = 0; row < 4; ++row) {
        if (scale <= bounds[row]) {
            return row;
        }
    }
    return 4;
}

const BannerPictureRow& PictureRow(int row) noexcept {
    return kPictureRows[row < 0 ? 0 : row > 4 ? 4 : row];
}

ToolSlotPlaces PlaceToolSlots(int clientWidth, double scale, const std::int32_t (&widths)[kToolCount],
                              const std::int32_t (&shown)[kToolCount]) {
    ToolSlotPlaces places;
    places.Left.fill(-1);
    const int margin = static_cast<int>(10 * scale);
    int sum = 0;
    for (int i = 0; i < kToolCount; ++i) {
        if (shown[i] == 0) {
            continue;
        }
        const int width = static_cast<int>(widths[i] * scale);
        sum += width;
        places.Left[static_cast<std::size_t>(i)] = clientWidth - margin - sum;
        places.Width[static_cast<std::size_t>(i)] = width;
        places.Leftmost = i;
    }
    return places;
}

int MarqueeStep(int left, int width, int leftTurn, int rightTurn, bool& rightwards) noexcept {
    if (rightwards) {
        ++left;
        if (left + width > rightTurn) {
            rightwards = false;
        }
    } else {
        --left;
        if (left < leftTurn) {
            rightwards = true;
        }
    }
    return left;
}

CWString ShownNewsTooltip(const CWString& text) {
    // The bound holds for what the tooltip shows: every hidden character
    // spelt out (each grows to up to ten units) and marks stacked past a few
    // spelt out too, so a text of marks cannot grow past it once shown. No
    // unit past the bound is shown, so only that much of the text, and one
    // more character for the joiners' context, is spelt out.
    const std::u16string_view units = text.View();
    const std::size_t taken = std::min<std::size_t>(units.size(), kNewsTooltipMaxChars + 2);
    CWString unstacked;
    int marks = 0;
    for (std::size_t i = 0; i < taken;) {
        std::size_t length = 1;
        char32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            length = 2;
        }
        marks = IsCombiningMark(code) ? marks + 1 : 0;
        if (marks > kNewsTooltipMaxMarks) {
            unstacked += ShownForm(code);
        } else {
            unstacked.Append(units.substr(i, length));
        }
        i += length;
    }
    const CWString shown = ShownText(unstacked);
    int lines = 1;
    int end = 0;
    const int length = shown.GetLength();
    while (end < length && end < kNewsTooltipMaxChars) {
        if (shown[end] == u'\n' && ++lines > kNewsTooltipMaxLines) {
            break;
        }
        ++end;
    }
    if (end == length && taken == units.size()) {
        return shown;
    }
    end = std::min(end, kNewsTooltipMaxChars - 1); // room for the "…"
    // Never half a surrogate pair, nor half a spelt-out character.
    if (end > 0 && shown[end - 1] >= 0xD800 && shown[end - 1] <= 0xDBFF) {
        --end;
    }
    for (int at = end - 1; at >= 0 && at >= end - 10; --at) {
        if (shown[at] == u'〉') {
            break;
        }
        if (shown[at] == u'〈') {
            end = at;
            break;
        }
    }
    CWString cut = shown.Left(end);
    cut.TrimRight();
    return cut + u"…";
}

NewsTooltips ApplyNewsText(const CWString& newsText, const CWString& buttonTooltip) {
    NewsTooltips result;
    if (newsText.GetLength() < 2 || newsText[0] != u'*') {
        return result;
    }
    result.Changed = true;
    if (newsText[1] == u'*') {
        result.Button = ShownNewsTooltip(newsText.Mid(2));
    } else {
        result.Button = ShownNewsTooltip(buttonTooltip + newsText.Mid(1));
    }
    result.Link = result.Button;
    return result;
}

std::string NewsIconCountRefusal(const CMemBlock& reply) {
    const std::size_t size = static_cast<std::size_t>(reply.GetSize());
    if (size == 0) {
        return "empty";
    }
    if (size > kNewsReplyCap) {
        return "over " + std::to_string(kNewsReplyCap) + " bytes";
    }
    return {};
}

namespace {

std::mutex g_observerMutex;
std::function<void()> g_drawObserver;

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        const std::uint32_t group = (std::uint32_t{bytes[at]} << 16) |
                                    (left > 1 ? std::uint32_t{bytes[at + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{bytes[at + 2]} : 0);
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

// The drawn picture as an SVG of its own size: redrawing it decodes a small
// PNG instead of loading and drawing the fetched document again.
CMemBlock PictureAsSvg(const rg_WeiTuDuiXiangLei& picture) {
    const std::string width = std::to_string(picture.GetWidth());
    const std::string height = std::to_string(picture.GetHeight());
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width=")" + width +
        R"(" height=")" + height + R"("><image width=")" + width + R"(" height=")" + height +
        R"(" xlink:href="data:image/png;base64,)" + Base64(picture.ToPng()) + R"("/></svg>)";
    return CMemBlock(svg.data(), static_cast<int>(svg.size()));
}

} // namespace

NewsIconDrawing DrawNewsIcon(const CMemBlock& reply, int width, int height, int format, std::uint32_t background,
                             ChildStopper* stopper) {
    {
        std::function<void()> observer;
        {
            std::lock_guard lock(g_observerMutex);
            observer = g_drawObserver;
        }
        if (observer) {
            observer();
        }
    }
    NewsIconDrawing drawing;
    drawing.Refusal = NewsIconCountRefusal(reply);
    if (!drawing.Refusal.empty()) {
        return drawing;
    }
    // Not a byte of the icon is read here: the helper checks it (the check
    // itself costs with what it reads) and draws it (what drawing costs, the
    // area covered, only a drawing shows), all under its hard limits.
    const std::vector<std::uint8_t> bytes =
        RenderSvgPictureInHelper(reply, width, height, format, background, stopper, drawing.Refusal);
    if (!drawing.Refusal.empty()) {
        return drawing;
    }
    drawing.Picture = rg_WeiTuDuiXiangLei::FromBytes(bytes);
    if (drawing.Picture.IsEmpty()) {
        drawing.Refusal = "the renderer does not load or draw it";
        return drawing;
    }
    drawing.Source = PictureAsSvg(drawing.Picture);
    return drawing;
}

void SetNewsIconDrawObserverForTests(std::function<void()> observer) {
    std::lock_guard lock(g_observerMutex);
    g_drawObserver = std::move(observer);
}

CWString NewsHostFromSetting(const CWString& setting) {
    CWString host = setting;
    host.Trim();
    while (host.EndsWith(u"/")) {
        host.Truncate(host.GetLength() - 1);
    }
    constexpr std::u16string_view kScheme = u"https://";
    if (host.GetLength() <= static_cast<int>(kScheme.size()) ||
        host.Left(static_cast<int>(kScheme.size())).CompareNoCase(kScheme) != 0) {
        return {};
    }
    // No spaces, fragments or queries: both paths are appended to a bare host.
    if (host.FindOneOf(u" \t#?") >= 0 || !IsWebAddress(host.View())) {
        return {};
    }
    return host;
}

} // namespace banner_detail
