/*
 * Text helpers for cutting out pieces between marks, replacing, trimming and small conversions.
 * ExtractBetween is the core: it reads and advances a caller-held position, setting it to -2 on
 * failure, and ExtractAllBetween calls it in a loop until the position turns negative. FindFrom
 * and FindLastWithin give it forward and backward searches with optional case folding; ReplaceText
 * passes its work to ReplaceOccurrences.
 */
#include "text/TextServices.h"

#include "base/MessagePump.h"
#include "base/TextSplit.h"

#include <utility>

namespace {

int FindFrom(const CWString& text, const CWString& needle, int start, bool ignoreCase) {
    if (start < 0) {
        start = 0;
    }
    return ignoreCase ? text.FindNoCase(needle.View(), start) : text.Find(needle.View(), start);
}

// Reads b at every index of a; FindLastWithin passes two views of the needle's length.
bool SameUnits(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    if (!ignoreCase) {
        return a == b;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        if (AsciiLower(a[k]) != AsciiLower(b[k])) {
            return false;
        }
    }
    return true;
}

// Start of the last occurrence of `needle` that lies wholly within the first
// `limit` code units, or -1.
int FindLastWithin(const CWString& text, const CWString& needle, int limit, bool ignoreCase) {
    const int n = needle.GetLength();
    if (limit > text.GetLength()) {
        limit = text.GetLength();
    }
    if (!ignoreCase) {
        const size_t at = text.View().substr(0, static_cast<size_t>(limit)).rfind(needle.View());
        return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
    }
    // A limit shorter than the needle skips the loop and gives -1.
    for (int s = limit - n; s >= 0; --s) {
        if (SameUnits(text.View().substr(static_cast<size_t>(s), static_cast<size_t>(n)), needle.View(), ignoreCase)) {
            return s;
        }
    }
    return -1;
}

} // namespace

// Example: text "a[b]c[d]" with marks "[" and "]" from position 0 gives "b" and position 4; the
// next call gives "d" and position 8, and a third fails with -2. starts receives the start mark's
// own index, 1 and then 5.
CWString ExtractBetween(const CWString& text, const CWString& startMark, const CWString& endMark,
                        rg_ZhengShuLei& position, bool endFirst, bool ignoreCase, rg_ZhengShuShuZuLei* starts) {
    const auto fail = [&position] {
        position.Value = -2;
        return CWString();
    };
    int s = 0;
    int e = 0;
    if (!endFirst) {
        // With an empty start mark s stays 0, so the piece and the end search both begin at 0,
        // whatever position says.
        if (!startMark.IsEmpty()) {
            s = FindFrom(text, startMark, position.Value, ignoreCase);
            if (s < 0) {
                return fail();
            }
        }
        // An empty end mark takes the piece to the end of the text, and position then becomes the
        // text length.
        e = text.GetLength();
        if (!endMark.IsEmpty()) {
            e = FindFrom(text, endMark, s + startMark.GetLength(), ignoreCase);
            if (e < 0) {
                return fail();
            }
        }
    } else {
        e = text.GetLength();
        if (!endMark.IsEmpty()) {
            e = FindFrom(text, endMark, position.Value, ignoreCase);
            if (e < 0) {
                return fail();
            }
        }
        if (!startMark.IsEmpty()) {
            if (e == 0) {
                return fail();
            }
            // At least one code unit must stand between the two marks.
            s = FindLastWithin(text, startMark, e - 1, ignoreCase);
            if (s < 0) {
                return fail();
            }
        }
        // The start mark found backwards may lie before position; such a piece is refused.
        if (s < position.Value) {
            return fail();
        }
    }
    if (starts && !starts->IsNullObject()) {
        starts->Add(s);
    }
    position.Value = e + endMark.GetLength();
    const int from = s + startMark.GetLength();
    return text.Mid(from, e - from);
}

void ExtractAllBetween(rg_WenBenShuZuLei& pieces, const CWString& text, const CWString& startMark,
                       const CWString& endMark, rg_ZhengShuLei* position, rg_ZhengShuShuZuLei* starts) {
    if (starts && starts->IsNullObject()) {
        starts = nullptr;
    }
    if (starts) {
        starts->RemoveAll();
    }
    pieces.RemoveAll();
    rg_ZhengShuLei local;
    if (!position) {
        position = &local;
    } else if (position->IsNullObject()) {
        position->SetNullObject(false);
        position->Value = 0;
    } else if (position->Value < 0) {
        return;
    }
    // With a start mark each pass moves position past at least the start mark, so the loop ends.
    // An empty piece is not added to pieces but its start still goes into starts, so the two lists
    // can differ in length.
    do {
        PumpMessages();
        // The search here always goes forward and ignores case.
        CWString piece = ExtractBetween(text, startMark, endMark, *position, false, true, starts);
        if (!piece.IsEmpty()) {
            pieces.Add(std::move(piece));
        }
        // Without a start mark every pass would find the same piece again.
        if (startMark.IsEmpty()) {
            position->Value = -2;
        }
    } while (position->Value >= 0);
}

namespace text_detail {

// A negative count replaces every occurrence and 0 replaces none. The search resumes after each
// replaced occurrence in the original text, so inserted text is never searched and occurrences do
// not overlap. Example: "aaaa" with find "aa" and replacement "b" gives "bb"; with start 1 it
// gives "aba".
CWString ReplaceOccurrences(const CWString& text, std::u16string_view find, std::u16string_view replacement,
                            std::int32_t start, std::int32_t count, bool ignoreCase) {
    if (start < 0) {
        start = 0;
    }
    const int length = text.GetLength();
    const int findLength = static_cast<int>(find.size());
    if (findLength == 0 || count == 0 || length < findLength || start >= length) {
        return text;
    }
    CWString result;
    int copied = 0;
    int done = 0;
    int at = ignoreCase ? text.FindNoCase(find, start) : text.Find(find, start);
    if (at < 0) {
        return text;
    }
    result.Reserve(length);
    while (at >= 0) {
        result.Append(text.View().substr(static_cast<size_t>(copied), static_cast<size_t>(at - copied)));
        result.Append(replacement);
        copied = at + findLength;
        ++done;
        if (count > 0 && done >= count) {
            break;
        }
        at = ignoreCase ? text.FindNoCase(find, copied) : text.Find(find, copied);
    }
    result.Append(text.View().substr(static_cast<size_t>(copied)));
    return result;
}

} // namespace text_detail

CWString ReplaceText(const CWString& text, const CWString& find, const CWString& replacement, std::int32_t start,
                     std::int32_t count) {
    return text_detail::ReplaceOccurrences(text, find.View(), replacement.View(), start, count, false);
}

void TrimBlanks(CWString& text, std::int32_t mode) {
    const std::u16string_view units = text.View();
    switch (mode) {
    case TrimBothEnds:
    case TrimStart:
    case TrimEnd: {
        size_t first = 0;
        size_t last = units.size();
        if (mode != TrimEnd) {
            while (first < last && IsTextBlank(units[first])) {
                ++first;
            }
        }
        if (mode != TrimStart) {
            while (last > first && IsTextBlank(units[last - 1])) {
                --last;
            }
        }
        // The text is rebuilt only when something was cut.
        if (first != 0 || last != units.size()) {
            text = CWString(units.substr(first, last - first));
        }
        return;
    }
    case TrimEverywhere: {
        CWString kept;
        kept.Reserve(text.GetLength());
        for (const char16_t c : units) {
            if (!IsTextBlank(c)) {
                kept.Append(c);
            }
        }
        text = std::move(kept);
        return;
    }
    // Any other mode leaves the text unchanged.
    default:
        return;
    }
}

// With an empty pair the first two units are removed without a test; a text shorter than 2 units
// that gets past the test becomes empty.
void StripLeadingPair(CWString& text, const CWString& pair) {
    if (!pair.IsEmpty() && text.Left(2) != pair) {
        return;
    }
    text = text.GetLength() < 2 ? CWString() : text.Mid(2);
}

char16_t FirstCharOrSpace(const CWString& text) {
    return text.IsEmpty() ? u' ' : text.First();
}

CMemBlock MidBytes(const CMemBlock& bytes, std::int32_t start, std::int32_t length) {
    // Start must lie inside the block, so an empty block always gives an empty result. The length
    // is clipped: 10 bytes with start 8 and length 5 give 2 bytes.
    if (start < 0 || start > bytes.GetSize() - 1 || length < 0) {
        return CMemBlock();
    }
    const int available = bytes.GetSize() - start;
    return CMemBlock(bytes.GetData() + start, length < available ? length : available);
}

bool TextInList(const CWString& text, const CWString& list, const CWString& separators) {
    CMStringArray items;
    SplitText(list.View(), separators.View(), items, true, true);
    return items.Find(text.View()) >= 0;
}

CWString BoolToDigitText(bool value) {
    return CWString::Const(value ? u"1" : u"0");
}

CWString LineBreakMarkText() {
    return CWString::Const(u"\x1E");
}
