#include "web/HtmlTag.h"

#include "base/TextSplit.h"

#include <string_view>

CWString CopyHtmlTagName(const CWString& tag) {
    CWString name = tag;
    GetHtmlTagName(name);
    return name;
}

void AddAttributePairs(const CWString& name, const CWString& value, CObjectArray& pairs) {
    CWString key = name;
    key.Trim();
    key.MakeLower();
    CMStringArray words;
    SplitText(value.ToLower().Trim().View(), u" ", words, true, true);
    if (words.IsEmpty()) {
        if (!key.IsEmpty()) {
            pairs.Add(new rg_QiaolunJianZhiLei(key, CWString()));
        }
        return;
    }
    for (int i = 0; i < words.GetCount(); ++i) {
        pairs.Add(new rg_QiaolunJianZhiLei(key, words.GetAt(i)));
    }
}

namespace {

// Of the blank-separated words before "=", the last one names the attribute.
CWString AttributeName(std::u16string_view segment) {
    CWString name(segment);
    name.Trim();
    const int blank = name.ReverseFind(u' ');
    if (blank >= 0) {
        // The last word; a tab before it is trimmed like the other blanks.
        name = name.Mid(blank + 1);
        name.Trim();
    }
    return name;
}

} // namespace

CWString ParseHtmlTag(const CWString& tag, CObjectArray& pairs, const CWString& wanted, rg_QiaolunWeiZhiLei* position) {
    pairs.RemoveAll();
    std::u16string units(tag.View());
    for (char16_t& c : units) {
        if (c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    const std::u16string_view s(units);
    const int count = static_cast<int>(s.size());
    const CWString wantedLower = wanted.ToLower();

    int mark = -1;
    CWString pending;
    bool quoted = false;
    char16_t quote = 0;
    int nameStart = 0;

    // True when the attribute is the wanted one; its value is then the result.
    auto finish = [&](int valueStart, int valueEnd, int endPosition, CWString& result) {
        const std::u16string_view value = s.substr(
            static_cast<size_t>(valueStart), static_cast<size_t>(valueEnd > valueStart ? valueEnd - valueStart : 0));
        if (!wantedLower.IsEmpty() && pending.ToLower() == wantedLower) {
            if (position && !position->IsNullObject()) {
                position->Start = nameStart;
                position->End = endPosition;
            }
            result = CWString(value);
            return true;
        }
        AddAttributePairs(pending, CWString(value), pairs);
        return false;
    };

    CWString result;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[static_cast<size_t>(i)];
        if (pending.IsEmpty()) {
            if (mark == -1) {
                if (c == u' ' || c == u'>') {
                    mark = i;
                }
            } else if (c == u'<' || c == u'>') {
                mark = -1;
            } else if (c == u'=') {
                nameStart = mark + 1;
                pending = AttributeName(s.substr(static_cast<size_t>(mark + 1), static_cast<size_t>(i - mark - 1)));
                mark = -1;
            }
            continue;
        }
        if (mark == -1 && (c == u'"' || c == u'\'')) {
            quote = c;
            quoted = true;
            mark = i;
        } else if (!quoted) {
            if (mark == -1) {
                // Blanks after "=" are allowed; anything else starts the value.
                if (c != u' ' && c != u'>') {
                    mark = i - 1;
                }
            } else if (c == u' ' || c == u'>' || c == u'<') {
                // "/>" does not end up in the value.
                const int valueEnd = (c == u'>' && s[static_cast<size_t>(i - 1)] == u'/') ? i - 1 : i;
                if (finish(mark + 1, valueEnd, i - 1, result)) {
                    return result;
                }
                mark = i;
                pending.Empty();
            }
        } else if (c == quote) {
            if (finish(mark + 1, i, i, result)) {
                return result;
            }
            mark = -1;
            pending.Empty();
            quoted = false;
        }
    }
    // An unquoted value running to the end, or a quote never closed.
    if (mark != -1 && !pending.IsEmpty()) {
        if (finish(mark + 1, count, count - 1, result)) {
            return result;
        }
    }
    return CWString();
}
