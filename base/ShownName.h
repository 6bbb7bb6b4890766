#pragma once
// How a name is shown to the user. A name may carry the bidirectional
// embedding, override and isolate controls (U+202A..U+202E, U+2066..U+2069):
// they draw nothing themselves but reorder what follows, so
// "发票_\u202Efdp.exe" is drawn as "发票_exe.pdf". Wherever a name is painted
// or put into a box the user answers, each control is shown as "〈U+202E〉"
// instead, so what the user reads and confirms is what the name holds. The
// name itself (on disk, in list cells, on the clipboard) keeps them.
//
// The marks U+200E, U+200F and U+061C are left as they are: they set the
// direction of the neutral characters next to them but cannot reverse a run
// of letters or digits.

#include "base/CWString.h"

#include <string_view>

bool IsBidiControl(char16_t unit) noexcept;
bool HasBidiControls(std::u16string_view text) noexcept;
// Appends how a unit that must not act or hide in a shown name is spelt:
// "〈U+XXXX〉". The form every name shown uses for such units, drawn by any
// CJK font (the control pictures U+2400.. are in none of the installed ones).
void AppendSpeltOut(CWString& out, char16_t unit);
// The text with every bidirectional control spelt out as "〈U+XXXX〉"; a text
// without any comes back as it is (no copy of its characters).
CWString WithVisibleBidiControls(const CWString& text);
