#pragma once
// A page of elements nested `depth` deep around nothing, then one with
// text: every nested element holds tags only, most of the page each. By
// default <b>; `open` gives another start tag of b, such as one whose
// attribute holds "<i>". Shared by the content rule's test and its benchmark.
#include "base/CWString.h"

#include <string>

inline CWString NestedPage(int depth, std::u16string_view open = u"<b>") {
    std::u16string page;
    for (int i = 0; i < depth; ++i) {
        page += open;
    }
    for (int i = 0; i < depth; ++i) {
        page += u"</b>";
    }
    page += u"<b>标题</b>";
    return CWString(page);
}
