/*
 * Reads one HTML tag text into attribute key-value pairs. ParseHtmlTag feeds each code unit to the
 * scanner's StepHtmlTag and then FinishHtmlTag for an attribute that runs to the end. Each
 * completed attribute goes to a local step that either returns it as the wanted one or expands it
 * into pairs through AddAttributePairs.
 */
#include "web/HtmlTag.h"

#include "base/TextSplit.h"
#include "web/detail/HtmlTagScan.h"

#include <string_view>

CWString CopyHtmlTagName(const CWString& tag) {
    // GetHtmlTagName works on its argument in place, so it is given a copy and the caller's text
    // stays unchanged.
    CWString name = tag;
    GetHtmlTagName(name);
    return name;
}

void AddAttributePairs(const CWString& name, const CWString& value, CObjectArray& pairs) {
    CWString key = name;
    key.Trim();
    key.MakeLower();
    CMStringArray words;
    // A name " Class " with value "Btn Primary" gives key "class" and the pairs (class, btn) and
    // (class, primary).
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

CWString ParseHtmlTag(const CWString& tag, CObjectArray& pairs, const CWString& wanted, rg_QiaolunWeiZhiLei* position) {
    pairs.RemoveAll();
    const std::u16string_view s = tag.View();
    const int count = static_cast<int>(s.size());
    const CWString wantedLower = wanted.ToLower();

    // True when the attribute is the wanted one; its value is then the result.
    CWString result;
    auto finish = [&](const web_detail::HtmlTagAttribute& found) {
        const CWString name = web_detail::HtmlTagPiece(s, found.NameBegin, found.NameEnd);
        const CWString value = web_detail::HtmlTagPiece(s, found.ValueBegin, found.ValueEnd);
        // An empty wanted name never matches, so then every attribute is expanded into pairs and
        // the result stays empty.
        if (!wantedLower.IsEmpty() && name.ToLower() == wantedLower) {
            // Position is written only for a real object; the pairs already hold every attribute
            // before the match.
            if (position && !position->IsNullObject()) {
                position->Start = found.NameStart;
                position->End = found.End;
            }
            result = value;
            return true;
        }
        AddAttributePairs(name, value, pairs);
        return false;
    };

    web_detail::HtmlTagScanState state;
    web_detail::HtmlTagAttribute found;
    for (int i = 0; i < count; ++i) {
        if (web_detail::StepHtmlTag(state, s, i, found) && finish(found)) {
            return result;
        }
    }
    // An attribute that ends at the text's end, without a closing blank, is completed here.
    if (web_detail::FinishHtmlTag(state, count, found) && finish(found)) {
        return result;
    }
    return CWString();
}
