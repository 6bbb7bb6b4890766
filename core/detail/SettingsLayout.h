#pragma once
// The lines of a settings text as the file held them, so that a save writes
// back every line the program does not use (comments, blank lines, lines
// before the first section, lines it cannot parse) as it was, in its place,
// and changes only the lines of the values that changed. New keys go at the
// end of their section and new sections at the end, as the profile functions
// put them.

#include "base/CWString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

class rg_QiaolunNeiCunPeiZhiJiLei;

namespace settings_detail {

// What one line of a settings text is. Section names and keys are read
// without the blanks around them (code units below 33 and U+3000), as the
// profile functions read them, so "[我的节] " is the section 我的节. A value
// keeps its blanks (the program stores texts with blanks at their ends, and
// reads them back), except on a line whose "=" has blanks before it
// ("键 = 值"): such a line is hand-written, and its value is trimmed too.
struct SettingsLine {
    enum class Kind : std::uint8_t { Other, Section, Key };
    Kind kind = Kind::Other;
    bool handWritten = false;  // Key: blanks before "="
    std::uint32_t valueAt = 0; // Key: where the text after "=" starts in the line
    std::u16string_view name;  // Section: the section's name; Key: the key
    std::u16string_view value; // Key: the value read
};
SettingsLine ReadSettingsLine(std::u16string_view line);

// The separator a settings text's lines are split at: CR LF when it holds
// one, else CR when it holds one, else LF. Only that one splits lines.
std::u16string_view LineSeparatorOf(std::u16string_view text);

// Calls `each` with every piece of the text between separators, the last
// one included (empty when the text ends with a separator).
void ForEachPiece(std::u16string_view text, std::u16string_view separator,
                  const std::function<void(std::u16string_view)>& each);

class SettingsLayout {
public:
    explicit SettingsLayout(CWString text);
    // The lines point into the text held here.
    SettingsLayout(const SettingsLayout&) = delete;
    SettingsLayout& operator=(const SettingsLayout&) = delete;

    const CWString& Text() const { return m_text; }

    // Adds the sections and keys of the text to the set.
    void ParseInto(rg_QiaolunNeiCunPeiZhiJiLei& set) const;

    // The text of the set written over these lines. `pump` runs before each
    // section, as the canonical text lets waiting messages run; the set is
    // looked up afresh after it.
    CWString Merge(const rg_QiaolunNeiCunPeiZhiJiLei& set, const std::function<void()>& pump) const;

private:
    struct Line {
        std::u16string_view raw;
        SettingsLine read;
    };
    struct SectionInfo {
        // Key -> the index of its last line: the line whose value it holds.
        std::unordered_map<std::u16string_view, std::size_t> keys;
        // New keys go after this line: the last key line of the section's
        // last occurrence, or its section line.
        std::size_t insertAfter = 0;
        // Lines of the user's own (not blank, not a key) inside the section:
        // its section line stays even when no key is left.
        bool hasNotes = false;
    };

    CWString m_text;
    std::u16string_view m_separator;
    bool m_terminated = false; // the text ends with a separator
    std::vector<Line> m_lines;
    std::unordered_map<std::u16string_view, SectionInfo> m_sections;
};

} // namespace settings_detail
