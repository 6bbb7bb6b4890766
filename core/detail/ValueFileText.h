#pragma once
// How the bytes of a per-key value file read, and what the program writes
// for a value. The program writes UTF-16LE without a mark, and puts the
// UTF-16LE mark in front where those bytes would read as other text; people
// write value files in a text editor, in UTF-8 or in the system code page
// ("ANSI": GBK on a Chinese system), with or without a mark. Bytes without
// a mark are read in the encoding whose reading is clean (no byte that is no
// character in it, no control or unassigned character) and looks most like
// what someone writes into a word list: common Chinese characters rather
// than Hangul, Yi or private-use ones, words of one script rather than
// letters of several. A UTF-16LE reading needs an even length.

#include "core/detail/SettingsFileIo.h"

#include "base/CWString.h"

#include <string>
#include <string_view>

namespace settings_detail {

struct ValueFileText {
    CWString text;
    // False when no encoding reads the bytes cleanly, or a NUL cuts them
    // short: the text shown is not the file's, and the file is never
    // written over by it.
    bool whole = true;
    // Read in another form than the program's unmarked UTF-16LE; `form`
    // says which (encoding and mark), to write a change back the same way.
    bool decoded = false;
    DecodedFile form;
};

ValueFileText ReadValueFileBytes(std::string_view bytes);

// The bytes the program writes for a value: its UTF-16LE code units, after
// the UTF-16LE mark when without it they would read as other text.
std::string ProgramValueFileBytes(std::u16string_view value);

// What a text costs as something a person wrote into a word list, roughly
// in bits: common Chinese characters and words of one script are cheap,
// rare scripts, private-use characters and script changes inside a word
// dear; -1 for a text nobody writes (a control, unassigned or lone
// surrogate character, U+FFFD). `codeUnitsAreBytes` marks a UTF-16LE
// reading, whose lone U+DC80..U+DCFF (file-name bytes) are kept as rare.
int WordListCost(std::u16string_view text, bool codeUnitsAreBytes = false);

} // namespace settings_detail
