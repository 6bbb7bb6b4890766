#pragma once
// How many lines a shown text breaks into: "\r\n" counts once, and every
// other unit a line may end at (a lone "\r" or "\n", vertical tab, form feed,
// U+0085, U+2028, U+2029) once each. A name shown in a box or a caption must
// add none.

#include <string_view>

inline int CountLineBreaks(std::u16string_view text) {
    int breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            ++breaks;
            break;
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            ++breaks;
            break;
        default:
            break;
        }
    }
    return breaks;
}
