#pragma once
// How a name is shown to the user. A name is bytes on disk and may hold
// characters that draw nothing but change what is drawn around them:
// - control characters (U+0000-U+001F, U+007F, U+0080-U+009F): a line feed
//   or U+0085 starts a new line, a tab moves what follows;
// - the line and paragraph separators U+2028 and U+2029, at which Qt breaks
//   lines;
// - the bidirectional controls: the embeddings, overrides and isolates
//   (U+202A..U+202E, U+2066..U+2069), which reorder what follows, so
//   "发票_\u202Efdp.exe" is drawn as "发票_exe.pdf", and the marks U+200E,
//   U+200F and U+061C, which alone swap a name's parts around its neutral
//   characters ("\u200Ftxt\u200F.exe" is drawn as "exe.txt");
// - every format character (general category Cf, so U+070F reorders a name
//   too) and every default-ignorable code point (U+200B, U+2060, U+FEFF,
//   the soft hyphen, the combining grapheme joiner, the hangul fillers, the
//   tag characters, ...), so "ab" and "a\u200Bb" would look alike;
// - bytes of a name that are not UTF-8 (lone surrogates, FileNameCodec.h),
//   which would all be drawn as one replacement character: each is shown as
//   its own hex escape.
// Wherever a name is painted, put into a box the user answers, a caption, a
// tab, a menu, a tooltip or the status bar, each of them is shown spelt out
// instead, so what the user reads and confirms is what the name holds, two
// names never look the same and a name cannot add a line of its own. The
// name itself (on disk, in list cells, on the clipboard) keeps them.
//
// What real names need to be drawn right stays, where it makes a sequence:
// the zero-width joiner and non-joiner between letters of the scripts that
// join (emoji sequences, Indic and Arabic scripts), a variation selector
// right after what it varies, and a flag's emoji tag sequence. The same
// characters anywhere else are spelt out.

#include "base/CWString.h"

#include <string_view>

bool IsBidiControl(char32_t code) noexcept;
bool HasBidiControls(std::u16string_view text) noexcept;
// Whether the character is of the family above: one that draws nothing of
// its own (or a lone surrogate). ShownName spells it out unless it stands in
// one of the sequences that keep it.
bool IsHiddenInName(char32_t code) noexcept;

// A combining mark (general categories Mn, Mc, Me): drawn on the character
// before it, so a run of them stacks up over one character.
bool IsCombiningMark(char32_t code) noexcept;
// How a hidden character is spelt out: "〈U+XXXX〉".
CWString ShownForm(char32_t code);

// The name as it is shown: every character IsHiddenInName is true of spelt
// out as "〈U+XXXX〉", a byte that is not UTF-8 as "〈\xHH〉".
// A name without any comes back as it is (no copy of its characters).
CWString ShownName(const CWString& name);
// A text the program wrote, that may hold names, as it is shown: its own
// line breaks ("\r\n" and "\n") are kept, everything else ShownName spells
// out is spelt out. Names in it that may hold a line break are put in
// through ShownName; this only catches what no text of the program holds.
CWString ShownText(const CWString& text);
