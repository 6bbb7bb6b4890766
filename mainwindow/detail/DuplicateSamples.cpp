/*
 * Picks sample runs out of a text for the duplicate comparison and computes a text's feature sum.
 * CollectDuplicateSamples scans left to right, trying an ideograph run and then a word run at each
 * position, and skips one code unit when neither is long enough. It then joins the runs, which are
 * views into the caller's text, with commas. ComputeFeatureValue rewrites its text in place before
 * it sums.
 */
#include "mainwindow/detail/DuplicateSamples.h"

#include "text/HtmlText.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace detail {
namespace {

bool IsSampleIdeograph(char16_t c) {
    return c >= 0x4E00 && c <= 0x9FA5;
}

// \w of the program's regular expressions (ASCII only), "-", ".", 年, 月, 日.
bool IsSampleWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
           c == u'.' || c == u'年' || c == u'月' || c == u'日';
}

// End of the run of `accept` from `start`.
template <typename Accept> std::size_t RunEnd(std::u16string_view text, std::size_t start, Accept accept) {
    std::size_t end = start;
    while (end < text.size() && accept(text[end]))
        ++end;
    return end;
}

} // namespace

DuplicateSamples CollectDuplicateSamples(const CWString& text, bool dedup) {
    const std::u16string_view t = text.View();
    std::vector<std::u16string_view> samples;
    std::unordered_set<std::u16string_view> seen;
    std::size_t pos = 0;
    // The alternation tried at each start: the ideograph run first, then the word run.
    while (pos < t.size() && samples.size() < static_cast<std::size_t>(kMaxDuplicateSamples)) {
        std::size_t end = RunEnd(t, pos, IsSampleIdeograph);
        // A one-ideograph run still falls back to the word run, since 年月日 are word characters too:
        // "年ab" gives an ideograph run of 1, then a word run of 3.
        if (end - pos < 2) {
            end = RunEnd(t, pos, IsSampleWordChar);
            if (end - pos < 3) {
                // Moving on by one unit lets a run start inside a short one: in "ab中文", positions
                // 0 and 1 fail, and 2 yields "中文".
                ++pos;
                continue;
            }
        }
        const std::u16string_view run = t.substr(pos, end - pos);
        pos = end;
        // A skipped repeat still moves pos past itself and does not count toward the cap.
        if (dedup && !seen.insert(run).second)
            continue;
        samples.push_back(run);
    }

    DuplicateSamples result;
    if (samples.empty()) {
        result.Text = text;
        result.Text.Trim();
        result.Count = 1;
        return result;
    }
    // One comma between samples: runs of 2, 3 and 4 need 9 + 2 = 11.
    std::size_t length = samples.size() - 1;
    for (auto s : samples)
        length += s.size();
    result.Text.Reserve(static_cast<int>(length));
    for (std::size_t k = 0; k < samples.size(); ++k) {
        if (k > 0)
            result.Text.Append(u',');
        result.Text.Append(samples[k]);
    }
    result.Count = static_cast<std::int32_t>(samples.size());
    return result;
}

std::int64_t ComputeFeatureValue(CWString& text) {
    const CWString none;
    RemoveHtmlTags(text, none, none, none, none);
    CWString kept;
    kept.Reserve(text.GetLength());
    std::int64_t sum = 0;
    for (char16_t c : text.View()) {
        if (c <= 32 || c == 0x3000)
            continue;
        kept.Append(c);
        // U+4E2D adds 0x2D + 0x4E = 123.
        sum += (c & 0xFF) + (c >> 8);
    }
    text = std::move(kept);
    return sum;
}

} // namespace detail
