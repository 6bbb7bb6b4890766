#include "mainwindow/detail/BannerLayout.h"

#include "base/Http.h"
#include "base/ui/SvgDocument.h"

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

NewsTooltips ApplyNewsText(const CWString& newsText, const CWString& buttonTooltip) {
    NewsTooltips result;
    if (newsText.GetLength() < 2 || newsText[0] != u'*') {
        return result;
    }
    result.Changed = true;
    if (newsText[1] == u'*') {
        result.Button = newsText.Mid(2);
    } else {
        result.Button = buttonTooltip + newsText.Mid(1);
    }
    result.Link = result.Button;
    return result;
}

bool HasClosingSvgTag(const CMemBlock& reply) {
    return CWString::FromUtf8(reply.View()).FindNoCase(u"</svg>") >= 0;
}

bool IsAcceptableNewsIcon(const CMemBlock& reply) {
    const std::size_t size = static_cast<std::size_t>(reply.GetSize());
    if (size == 0 || size > kNewsReplyCap) {
        return false;
    }
    if (!HasClosingSvgTag(reply)) {
        return false;
    }
    if (!rg_ui::SvgDocument::IsKnownSafeIcon(reply.GetData(), size)) {
        return false;
    }
    return rg_ui::SvgDocument::LoadFromData(reply.GetData(), size) != nullptr;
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
