#pragma once
// The texts of the input box: how many pixels a message takes at a width,
// and the prompt lists (preset entries, custom entries as the settings file
// keeps them, the labels in corner brackets).

#include "base/CWString.h"

#include <vector>

class CDrawSurface;
class rg_QiaolunWeiZhiLei;

// Separates the entries of a preset prompt list.
inline constexpr const char16_t* kPresetPromptSeparator = u"===== 列表分割线 =====";
// Separates the custom entries in the settings file.
inline constexpr const char16_t* kCustomPromptSeparator = u"===== 提示词 =====";
// Put in front of a custom entry in the list unless it has a label of its own.
inline constexpr const char16_t* kCustomPromptLabel = u"【自定义】";

// The height in pixels that the text's lines take at `width` pixels (width
// must be above 0). Lines are cut at "\r\n"; a text ending in "\r\n" counts
// one line more for the break itself. With a painter, a line's width is
// measured and the line height is that of "巧", which is written to the
// record's Height (and Bottom when its UpdateEdges is set); without one, the
// record's Width and Height (6 and 12 without a record) stand for one byte of
// the line in the system code page. A result above a maxHeight over 0 gives
// maxHeight.
int CountDisplayLines(const CWString& text, int width, rg_QiaolunWeiZhiLei* record, const CDrawSurface* painter,
                      int maxHeight);

// The text after the first "】" when it begins with "【" and holds "】";
// with customOnly, only when it holds "【自定义】". Otherwise the text.
CWString StripPromptPrefix(const CWString& text, bool customOnly);

// Cuts the text at every separator and keeps the entries that are not
// empty after trimming code units 0-32 and U+3000 at both ends.
std::vector<CWString> SplitPromptEntries(const CWString& text, const CWString& separator);

// Custom entries in the earlier format (one per line, a line break inside an
// entry written as backslash + "n") in today's form.
CWString ConvertEarlierCustomPrompts(const CWString& text);

// How a custom entry is listed: "【自定义】" + entry, or the entry itself when
// it begins with "【".
CWString CustomPromptDisplayText(const CWString& entry);
