/*
 * Text helpers for the find and replace panel. They convert the line ends of a panel text to an
 * editor's mode, rewrite "\w" in a pattern through the regex engine, and build the editor's search
 * flag word. They also splice one replacement into UTF-8 text over a list of byte ranges while
 * moving the caret, and run a regex replace-all that writes the text back only after a successful
 * replace. No state is shared between calls; each CRegexEngine lives only inside the call that
 * compiles it.
 */
#include "notepad/detail/FindReplace.h"

#include "base/ui/ScintillaMessages.h"

#include <string_view>

namespace find_panel_detail {

namespace {

// Every occurrence of `from` replaced by `to`, left to right.
void ReplaceEvery(CWString& text, std::u16string_view from, std::u16string_view to) {
    // Occurrences do not overlap: each search resumes right after the previous occurrence, so
    // "aaa" searched for "aa" gives one match at 0.
    const std::u16string_view units = text.View();
    // With no occurrence the function returns before building a copy.
    if (units.find(from) == std::u16string_view::npos) {
        return;
    }
    CWString out;
    out.Reserve(text.GetLength());
    size_t copied = 0;
    for (size_t at = units.find(from); at != std::u16string_view::npos; at = units.find(from, at + from.size())) {
        out.Append(units.substr(copied, at - copied));
        out.Append(to);
        copied = at + from.size();
    }
    out.Append(units.substr(copied));
    text = std::move(out);
}

CWString ReplaceByPattern(const CWString& text, std::u16string_view pattern, std::u16string_view replacement) {
    CRegexEngine engine;
    CWString out;
    if (engine.Compile(pattern) != RegexStatus::Matched) {
        // A pattern that does not compile leaves the text unchanged.
        return text;
    }
    engine.Replace(text.View(), replacement, out);
    return out;
}

} // namespace

CWString AdaptLineEnds(const CWString& text, int eolMode) {
    CWString out = text;
    if (eolMode == SC_EOL_LF) {
        // CR LF is collapsed before lone CR is handled, because the reverse order would turn
        // "\r\n" into "\n\n"; for example "a\r\nb\rc" becomes "a\nb\nc".
        ReplaceEvery(out, u"\r\n", u"\n");
        ReplaceEvery(out, u"\r", u"\n");
    } else if (eolMode == SC_EOL_CR) {
        ReplaceEvery(out, u"\r\n", u"\r");
        ReplaceEvery(out, u"\n", u"\r");
    }
    return out;
}

CWString RewriteWordClass(const CWString& pattern) {
    // Bracketed "\w" is rewritten first, as bare ranges, so the second pass never puts a class
    // inside a bracket: "[\w-]+\w" becomes "[a-z0-9A-Z_-]+\w" and then
    // "[a-z0-9A-Z_-]+[a-z0-9A-Z_]". The lookbehinds skip escaped brackets.
    const CWString inBrackets = ReplaceByPattern(pattern, uR"(((?<!\\)\[.*?)\\w(.*?(?<!\\)\]))", u"$1a-z0-9A-Z_$2");
    return ReplaceByPattern(inBrackets, uR"(\\w)", u"[a-z0-9A-Z_]");
}

int SearchFlags(bool matchCase, bool wholeWord, bool regex) {
    int flags = matchCase ? SCFIND_MATCHCASE : 0;
    // Whole word takes precedence over the regex option: with both ticked only SCFIND_WHOLEWORD is
    // added, and SCFIND_REGEXP is not.
    if (wholeWord) {
        flags |= SCFIND_WHOLEWORD;
    } else if (regex) {
        flags |= SCFIND_REGEXP | kFindCxx11Regex;
    }
    return flags;
}

int ReplaceRanges(std::string& text, const std::vector<ByteRange>& ranges, const std::string& replacement, int caret) {
    std::string rebuilt;
    std::size_t removed = 0;
    for (const ByteRange& range : ranges) {
        // The net number of bytes removed, used only to size the reservation.
        removed += static_cast<std::size_t>(range.End - range.Start);
    }
    rebuilt.reserve(text.size() - removed + ranges.size() * replacement.size());
    int movedCaret = caret;
    int copiedTo = 0;
    // This relies on the ranges being ascending and not overlapping, since copiedTo only moves
    // forward.
    for (const ByteRange& range : ranges) {
        rebuilt.append(text, static_cast<std::size_t>(copiedTo), static_cast<std::size_t>(range.Start - copiedTo));
        rebuilt += replacement;
        copiedTo = range.End;
        // Only ranges that end at or before the caret shift it. For ranges [2,5) and [8,10),
        // replacement "xy" and caret 12, the result is 12 + (2-3) + (2-2) = 11.
        if (range.End <= caret) {
            movedCaret += static_cast<int>(replacement.size()) - (range.End - range.Start);
        }
    }
    rebuilt.append(text, static_cast<std::size_t>(copiedTo));
    text = std::move(rebuilt);
    return movedCaret;
}

int DeelxOptionWord(bool matchCase) {
    return matchCase ? kDeelxMultiLine : kDeelxMultiLine | kDeelxIgnoreCase;
}

RegexReplaceResult RegexReplaceAll(CWString& text, const CWString& pattern, const CWString& replacement,
                                   int optionWord) {
    RegexReplaceResult result;
    unsigned options = RegexNone;
    // The option word's bits map one to one onto the engine's options.
    if (optionWord & kDeelxMultiLine) {
        options |= RegexMultiLine;
    }
    if (optionWord & kDeelxIgnoreCase) {
        options |= RegexIgnoreCase;
    }
    CRegexEngine engine;
    result.Status = engine.Compile(pattern.View(), options);
    if (result.Status != RegexStatus::Matched) {
        result.ErrorMessage = engine.GetErrorMessage();
        return result;
    }
    CWString out;
    // The result goes into a separate buffer, so text changes only when the status is Matched.
    result.Status = engine.Replace(text.View(), replacement.View(), out, 0, -1, &result.Replaced);
    if (result.Status == RegexStatus::Matched) {
        text = std::move(out);
    } else if (result.Status != RegexStatus::NoMatch) {
        result.Replaced = 0;
        result.ErrorMessage = engine.GetErrorMessage();
    }
    return result;
}

} // namespace find_panel_detail
