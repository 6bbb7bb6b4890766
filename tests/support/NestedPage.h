#pragma once
// A page of <b> nested `depth` deep around nothing, then one <b> with text:
// every nested element holds tags only, most of the page each. Shared by the
// content rule's test and its benchmark.
#include "base/CWString.h"

#include <string>

inline CWString NestedPage(int depth) {
    std::u16string page;
    for (int i = 0; i < depth; ++i) {
        page += u"<b>";
    }
    for (int i = 0; i < depth; ++i) {
        page += u"</b>";
    }
    page += u"<b>标题</b>";
    return CWString(page);
}
