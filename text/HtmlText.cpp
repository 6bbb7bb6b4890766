/*
 * Decodes character escapes in text, in one of two forms: HTML references (numeric, and named ones
 * from a fixed table) or backslash and percent escapes. It also strips HTML tags or whole tagged
 * regions. DecodeCharEscapes scans once and hands each starter character to the decoder of its
 * mode; the decoder either appends to the output and reports where scanning resumes, or declines,
 * and the character is copied. RemoveHtmlTags first replaces regions from "<name" to the next
 * "</name>", then single tags, finding positions in a lowercased copy and applying them through
 * ReplacePieces. GetHtmlTagName reduces one tag's text to its bare name.
 */
#include "text/HtmlText.h"

#include "text/RangeLists.h"

#include "base/Arrays.h"
#include "base/Sets.h"
#include "base/TextSplit.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// One entity per line, written "&name; &#decimal;", with lines joined by CR LF and none after the
// last; Entities parses this layout.
constexpr char16_t kEntityTableText[] =
    u"&emsp; &#12288;\r\n&quot; &#34;\r\n&amp; &#38;\r\n&lt; &#60;\r\n&gt; &#62;\r\n&nbsp; &#32;\r\n"
    u"&iexcl; &#161;\r\n&Aacute; &#193;\r\n&aacute; &#225;\r\n&cent; &#162;\r\n&Acirc; &#194;\r\n"
    u"&acirc; &#226;\r\n&pound; &#163;\r\n&Atilde; &#195;\r\n&atilde; &#227;\r\n&curren; &#164;\r\n"
    u"&auml; &#228;\r\n&yen; &#165;\r\n&Aring; &#197;\r\n&aring; &#229;\r\n&brvbar; &#166;\r\n&AElig; &#198;\r\n"
    u"&aelig; &#230;\r\n&sect; &#167;\r\n&Ccedil; &#199;\r\n&ccedil; &#231;\r\n&uml; &#168;\r\n"
    u"&Egrave; &#200;\r\n&egrave; &#232;\r\n&copy; &#169;\r\n&Eacute; &#201;\r\n&eacute; &#233;\r\n"
    u"&ordf; &#170;\r\n&Ecirc; &#202;\r\n&ecirc; &#234;\r\n&laquo; &#171;\r\n&Euml; &#203;\r\n&euml; &#235;\r\n"
    u"&not; &#172;\r\n&Igrave; &#204;\r\n&igrave; &#236;\r\n&shy; &#173;\r\n&Iacute; &#205;\r\n"
    u"&iacute; &#237;\r\n&reg; &#174;\r\n&Icirc; &#206;\r\n&icirc; &#238;\r\n&macr; &#175;\r\n&Iuml; &#207;\r\n"
    u"&iuml; &#239;\r\n&deg; &#176;\r\n&ETH; &#208;\r\n&eth; &#240;\r\n&plusmn; &#177;\r\n&Ntilde; &#209;\r\n"
    u"&ntilde; &#241;\r\n&sup2; &#178;\r\n&Ograve; &#210;\r\n&ograve; &#242;\r\n&sup3; &#179;\r\n"
    u"&Oacute; &#211;\r\n&oacute; &#243;\r\n&acute; &#180;\r\n&Ocirc; &#212;\r\n&ocirc; &#244;\r\n"
    u"&micro; &#181;\r\n&Otilde; &#213;\r\n&otilde; &#245;\r\n&para; &#182;\r\n&Ouml; &#214;\r\n"
    u"&ouml; &#246;\r\n&middot; &#183;\r\n&times; &#215;\r\n&divide; &#247;\r\n&cedil; &#184;\r\n"
    u"&Oslash; &#216;\r\n&oslash; &#248;\r\n&sup1; &#185;\r\n&Ugrave; &#217;\r\n&ugrave; &#249;\r\n"
    u"&ordm; &#186;\r\n&Uacute; &#218;\r\n&uacute; &#250;\r\n&raquo; &#187;\r\n&Ucirc; &#219;\r\n"
    u"&ucirc; &#251;\r\n&frac14; &#188;\r\n&Uuml; &#220;\r\n&uuml; &#252;\r\n&frac12; &#189;\r\n"
    u"&Yacute; &#221;\r\n&yacute; &#253;\r\n&frac34; &#190;\r\n&THORN; &#222;\r\n&thorn; &#254;\r\n"
    u"&iquest; &#191;\r\n&szlig; &#223;\r\n&yuml; &#255;\r\n&Agrave; &#192;\r\n&agrave; &#224;\r\n"
    u"&ldquo; &#8220;\r\n&rdquo; &#8221;\r\n&mdash; &#8212;\r\n&ndash; &#8211;\r\n&lsquo; &#8216;\r\n"
    u"&rsquo; &#8217;\r\n&ensp; &#8194;\r\n&thinsp; &#8201;\r\n&zwnj; &#8204;\r\n&zwj; &#8205;\r\n"
    u"&euro; &#8364;\r\n&permil; &#8240;\r\n&prime; &#8242;\r\n&Prime; &#8243;\r\n&minus; &#8722;\r\n"
    u"&lowast; &#8727;\r\n&lsaquo; &#8249;\r\n&rsaquo; &#8250;\r\n&trade; &#8482;\r\n&bull; &#8226;\r\n"
    u"&hellip; &#8230;\r\n&oline; &#8254;\r\n&crarr; &#8629;\r\n&apos; &#39;";

using EntityMap = std::unordered_map<std::u16string_view, char16_t>;

// The table as a map, made from the literal so that it works before the
// exported text is constructed.
const EntityMap& Entities() {
    // Built once, on first use; a function-local static is initialised only once, even when
    // several threads reach it.
    static const EntityMap map = [] {
        EntityMap m;
        const std::u16string_view table(kEntityTableText);
        size_t at = 0;
        while (at < table.size()) {
            size_t end = table.find(u"\r\n", at);
            if (end == std::u16string_view::npos) {
                end = table.size();
            }
            const std::u16string_view line = table.substr(at, end - at);
            const size_t nameEnd = line.find(u';');
            char16_t value = 0;
            // The value is the decimal number after "#", up to ";". The key is the text between
            // "&" and the first ";".
            for (size_t i = line.find(u'#') + 1; i < line.size() && line[i] != u';'; ++i) {
                value = static_cast<char16_t>(value * 10 + (line[i] - u'0'));
            }
            m.emplace(line.substr(1, nameEnd - 1), value);
            // Skips the CR LF. After the last line, `at` passes the end and the loop stops.
            at = end + 2;
        }
        return m;
    }();
    return map;
}

// Also used for decimal digits; the caller rejects any digit that is not below its base.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

void AppendCodePoint(std::u16string& out, char32_t value) {
    // A zero code point writes nothing, so "&#0;" is consumed and vanishes.
    if (value == 0) {
        return;
    }
    if (value <= 0xFFFF) {
        out += static_cast<char16_t>(value);
        return;
    }
    // Above 0xFFFF the value becomes a surrogate pair. Example: 0x1F600 less 0x10000 is 0xF600,
    // giving high D800 + 0x3D = D83D and low DC00 + 0x200 = DE00.
    value -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (value >> 10));
    out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
}

// "&#" at `at`: digits of the base from `first`, ended by ";" or the end of
// the text. Sets `next` past the reference; false for a malformed one.
bool DecodeNumericReference(std::u16string_view in, size_t first, int base, std::u16string& out, size_t& next) {
    // Enough digits for 0x10FFFF in either base (six hex, seven decimal); a longer run fails at
    // the ";" check.
    const size_t maxDigits = base == 16 ? 6 : 7;
    char32_t value = 0;
    size_t i = first;
    for (; i < in.size() && i - first < maxDigits; ++i) {
        const int digit = HexValue(in[i]);
        if (digit < 0 || digit >= base) {
            break;
        }
        value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
    }
    // A reference with no digit, or one past the last code point, is malformed.
    if (i == first || value > 0x10FFFF) {
        return false;
    }
    // The ";" may be left out only at the end of the text. Example: "&#x41;" reads 4 then 1,
    // giving 0x41, and `next` lands past the ";".
    if (i < in.size()) {
        if (in[i] != u';') {
            return false;
        }
        ++i;
    }
    AppendCodePoint(out, value);
    next = i;
    return true;
}

// A reference at the "&" at `at` (with at least one unit after it).
bool DecodeHtmlReference(std::u16string_view in, size_t at, bool named, std::u16string& out, size_t& next) {
    // Only a lowercase "x" selects hexadecimal. "&#x" at the end of the text reaches
    // DecodeNumericReference with no digits and fails.
    if (in[at + 1] == u'#') {
        if (at + 2 < in.size() && in[at + 2] == u'x') {
            return DecodeNumericReference(in, at + 3, 16, out, next);
        }
        return DecodeNumericReference(in, at + 2, 10, out, next);
    }
    // Names are decoded only in CharEscapesHtml mode; the other "&" mode decodes numeric
    // references only.
    if (!named) {
        return false;
    }
    size_t end = at + 1;
    while (end < in.size() && IsAsciiAlnum(in[end])) {
        ++end;
    }
    // The name is a run of ASCII letters and digits, followed by ";" or the end of the text. The
    // lookup is case sensitive, so "Aacute" and "aacute" are separate keys.
    if (end == at + 1 || (end < in.size() && in[end] != u';')) {
        return false;
    }
    const EntityMap& entities = Entities();
    const auto found = entities.find(in.substr(at + 1, end - at - 1));
    if (found == entities.end()) {
        return false;
    }
    AppendCodePoint(out, found->second);
    next = end < in.size() ? end + 1 : end;
    return true;
}

// "\" or "%" at `at` (with at least one unit after it); false when the
// escape character is to be copied as it is.
bool DecodeBackslashEscape(std::u16string_view in, size_t at, std::u16string& out, size_t& next) {
    const char16_t kind = in[at];
    const char16_t c = in[at + 1];
    // "u" takes exactly four hex digits after either starter; with fewer, the starter is copied as
    // text.
    if (c == u'u') {
        if (at + 6 > in.size()) {
            return false;
        }
        char32_t value = 0;
        for (size_t i = at + 2; i < at + 6; ++i) {
            const int digit = HexValue(in[i]);
            if (digit < 0) {
                return false;
            }
            value = value * 16 + static_cast<char32_t>(digit);
        }
        AppendCodePoint(out, value);
        next = at + 6;
        return true;
    }
    // "%" only starts "%u"; anything else leaves the "%" as text.
    if (kind == u'%') {
        return false;
    }
    next = at + 2;
    switch (c) {
    case u'r':
        // "\r\n" is one line break, written by the "\n" that follows.
        if (!(at + 3 < in.size() && in[at + 2] == u'\\' && in[at + 3] == u'n')) {
            out += u'\r';
        }
        break;
    case u'n':
        out += u"\r\n";
        break;
    case u't':
        out += u'\t';
        break;
    // Any other escaped character stands for itself: "\\" gives "\" and "\q" gives "q".
    default:
        AppendCodePoint(out, c);
        break;
    }
    return true;
}

CMStringArray SplitNameList(const CWString& list) {
    CMStringArray names;
    SplitText(list.View(), u",", names, true, true);
    return names;
}

// The source with every recorded piece (after sorting and merging) replaced.
CWString ReplacePieces(const CWString& source, rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths,
                       const CWString& replacement) {
    if (starts.IsEmpty()) {
        return source;
    }
    // The copy loop only moves forward, so it relies on the starts being ascending and
    // non-overlapping after this merge; each merged piece is replaced once.
    NormaliseRanges(starts, lengths, false, RangeMergeUnion, nullptr);
    const std::u16string_view in = source.View();
    std::u16string out;
    out.reserve(in.size());
    size_t copied = 0;
    for (int i = 0; i < starts.GetCount(); ++i) {
        const size_t start = static_cast<size_t>(starts.GetAt(i));
        out.append(in.substr(copied, start - copied));
        out.append(replacement.View());
        copied = start + static_cast<size_t>(lengths.GetAt(i));
    }
    out.append(in.substr(copied));
    return CWString(out);
}

} // namespace

const CWString HtmlEntityTable = CWString::Const(kEntityTableText);

void DecodeCharEscapes(CWString& text, std::int32_t mode) {
    const std::u16string_view in = text.View();
    const std::u16string_view starters = mode == CharEscapesBackslash ? u"\\%" : u"&";
    // With no starter, the text is left as it is and no copy is made.
    size_t i = in.find_first_of(starters);
    if (i == std::u16string_view::npos) {
        return;
    }
    std::u16string out;
    out.reserve(in.size());
    out.append(in.substr(0, i));
    while (i < in.size()) {
        const char16_t c = in[i];
        size_t next = 0;
        // A starter on the last unit cannot begin an escape, so it is copied.
        if (i + 1 < in.size() && starters.find(c) != std::u16string_view::npos) {
            const bool decoded = mode == CharEscapesBackslash
                                     ? DecodeBackslashEscape(in, i, out, next)
                                     : DecodeHtmlReference(in, i, mode == CharEscapesHtml, out, next);
            // A declined escape copies only its starter, and scanning goes on from the next unit.
            if (decoded) {
                i = next;
                continue;
            }
        }
        out += c;
        ++i;
    }
    text = CWString(out);
}

void GetHtmlTagName(CWString& text) {
    std::u16string units;
    units.reserve(static_cast<size_t>(text.GetLength()));
    // Every "/" is dropped, so "</div>" and "<br/>" give "div" and "br"; line breaks become spaces
    // so that they end the name.
    for (const char16_t c : text.View()) {
        if (c == u'\r' || c == u'\n') {
            units += u' ';
        } else if (c != u'/') {
            units += c;
        }
    }
    const size_t open = units.find(u'<');
    // With no "<", the name starts at the first unit. It ends at the first space, else the first
    // ">", else the end of the text. Example: "<a href=x>" gives "a".
    const size_t begin = open == std::u16string::npos ? 0 : open + 1;
    size_t end = units.find(u' ', begin);
    if (end == std::u16string::npos) {
        end = units.find(u'>', begin);
    }
    if (end == std::u16string::npos) {
        end = units.size();
    }
    text = CWString(std::u16string_view(units).substr(begin, end - begin));
}

void RemoveHtmlTags(CWString& text, const CWString& removeList, const CWString& keepList, const CWString& contentList,
                    const CWString& replacement) {
    // A remove list of "-1" turns the tag pass off; the content pass runs whenever contentList
    // names something.
    const bool tagPass = removeList.View() != u"-1";
    const CMStringArray contentNames = SplitNameList(contentList);
    // Without a "<" neither pass finds anything.
    if ((!tagPass && contentNames.IsEmpty()) || text.Find(u'<') < 0) {
        return;
    }
    // Positions are found in `lower` and cut from `source`, so matching ignores case while the
    // text that is kept keeps its case.
    CWString source = text;
    CWString lower = source.ToLower();

    if (!contentNames.IsEmpty()) {
        rg_ZhengShuShuZuLei starts;
        rg_ZhengShuShuZuLei lengths;
        for (const CWString& name : contentNames) {
            const CWString open = u"<" + name;
            const CWString close = u"</" + name + u">";
            int at = 0;
            // Each "<name" pairs with the next "</name>" after it, and the search resumes past
            // that close; once no close is left, that name is done.
            while ((at = lower.Find(open.View(), at)) >= 0) {
                const int closeAt = lower.Find(close.View(), at + open.GetLength());
                if (closeAt < 0) {
                    break;
                }
                const int end = closeAt + close.GetLength();
                starts.Add(at);
                lengths.Add(end - at);
                at = end;
            }
        }
        source = ReplacePieces(source, starts, lengths, replacement);
        // The tag pass needs positions in the text as it stands after the content pass.
        if (tagPass) {
            lower = source.ToLower();
        }
    }

    if (tagPass) {
        rg_WenBenHaXiJi removeNames;
        rg_WenBenHaXiJi keepNames;
        for (const CWString& name : SplitNameList(removeList)) {
            removeNames.Add(name.View());
        }
        for (const CWString& name : SplitNameList(keepList)) {
            keepNames.Add(name.View());
        }
        // A non-empty remove list removes only the tags it lists. Otherwise a non-empty keep list
        // removes every tag except those. Otherwise every tag is removed.
        const bool byRemoveList = !removeList.IsEmpty();
        const bool byKeepList = !byRemoveList && !keepNames.IsEmpty();

        const std::u16string_view units = lower.View();
        rg_ZhengShuShuZuLei starts;
        rg_ZhengShuShuZuLei lengths;
        // Spans include both ends, hence the + 1 lengths. Tag names are taken from the lowercased
        // text, so list entries must be lowercase to match.
        FindHtmlTagSpans(units, [&](size_t s, size_t end) {
            bool remove = true;
            if (byRemoveList || byKeepList) {
                CWString name(units.substr(s, end - s + 1));
                GetHtmlTagName(name);
                remove = byRemoveList ? removeNames.Contains(name.View()) : !keepNames.Contains(name.View());
            }
            if (remove) {
                starts.Add(static_cast<std::int32_t>(s));
                lengths.Add(static_cast<std::int32_t>(end - s + 1));
            }
        });
        // Each removed tag is replaced by one copy of `replacement`.
        source = ReplacePieces(source, starts, lengths, replacement);
    }
    text = std::move(source);
}
