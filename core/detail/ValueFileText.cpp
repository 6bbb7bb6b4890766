#include "core/detail/ValueFileText.h"

#include "core/TextEncodings.h"

#include "base/CharacterClass.h"
#include "base/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

namespace settings_detail {

namespace {

constexpr char32_t kFirstUnified = 0x4E00;
constexpr char32_t kLastUnified = 0x9FFF;

// How common a hanzi is: GB2312's first level (its 3,755 everyday
// characters) 1, its second level 2, any other 0.
int Gb2312Level(char32_t code) {
    static const std::array<std::uint8_t, kLastUnified - kFirstUnified + 1> levels = [] {
        std::array<std::uint8_t, kLastUnified - kFirstUnified + 1> table{};
        // Level 1 has the leads B0..D7, level 2 D8..F7.
        for (const auto& [level, firstLead, lastLead] : {std::tuple(1, 0xB0, 0xD7), std::tuple(2, 0xD8, 0xF7)}) {
            std::string codes;
            for (int lead = firstLead; lead <= lastLead; ++lead) {
                for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                    codes += static_cast<char>(lead);
                    codes += static_cast<char>(trail);
                }
            }
            const CWString text = DecodeText(codes, CodePages::kGbk).text;
            for (const char16_t unit : text.View()) {
                if (unit >= kFirstUnified && unit <= kLastUnified) {
                    table[unit - kFirstUnified] = static_cast<std::uint8_t>(level);
                }
            }
        }
        return table;
    }();
    return code >= kFirstUnified && code <= kLastUnified ? levels[code - kFirstUnified] : 0;
}

bool IsAsciiLetter(char32_t code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

bool IsAsciiDigit(char32_t code) {
    return code >= '0' && code <= '9';
}

// Letters of these go together in words: a change between two of them
// inside a run of letters is dear. Chinese and Japanese share one.
int LetterFamily(char32_t code, const CharacterFacts& facts) {
    if (code < 0x80) {
        return 1;
    }
    switch (facts.script) {
    case WritingScript::Latin:
        return 1;
    case WritingScript::Greek:
        return 2;
    case WritingScript::Cyrillic:
        return 3;
    case WritingScript::Han:
    case WritingScript::Hiragana:
    case WritingScript::Katakana:
    case WritingScript::Bopomofo:
        return 4;
    case WritingScript::Hangul:
        return 5;
    case WritingScript::Common:
    case WritingScript::Inherited:
        return 0; // takes the family of the letter before
    case WritingScript::Other:
        break;
    }
    return 100 + facts.scriptId;
}

constexpr std::int64_t kRejected = -1;

// The cost of one letter that begins a word, and of one that goes on with
// a word of its script: a letter of an alphabet tells less than a hanzi.
struct LetterCosts {
    std::int64_t first;
    std::int64_t next;
};

LetterCosts LetterCost(char32_t code, const CharacterFacts& facts) {
    if (!facts.widelyUsedScript) {
        return {24, 20};
    }
    switch (facts.script) {
    case WritingScript::Han:
        if (code >= kFirstUnified && code <= kLastUnified) {
            static constexpr LetterCosts kByLevel[] = {{19, 18}, {9, 8}, {16, 15}};
            return kByLevel[Gb2312Level(code)];
        }
        return code < 0x10000 ? LetterCosts{21, 20} : LetterCosts{24, 23};
    case WritingScript::Latin:
        return {11, 6};
    case WritingScript::Greek:
    case WritingScript::Cyrillic:
        return {13, 6};
    case WritingScript::Hiragana:
    case WritingScript::Katakana:
    case WritingScript::Common:
    case WritingScript::Inherited:
        return {13, 8};
    case WritingScript::Bopomofo:
    case WritingScript::Hangul:
        return {16, 10};
    case WritingScript::Other:
        break;
    }
    return {16, 7};
}

std::int64_t OtherCost(char32_t code, const CharacterFacts& facts) {
    switch (facts.group) {
    case CharacterGroup::PrivateUse:
        return 24;
    case CharacterGroup::Format:
        return 18;
    case CharacterGroup::Space:
        return code == 0x3000 ? 8 : code == 0x00A0 ? 10 : 16;
    case CharacterGroup::Punctuation:
        if ((code >= 0x3000 && code <= 0x303F) || (code >= 0xFF01 && code <= 0xFF65)) {
            return 8;
        }
        if (code >= 0x2010 && code <= 0x205E) {
            return 9;
        }
        return facts.script == WritingScript::Common ? 12 : 14;
    case CharacterGroup::Symbol:
        // Emoji and the like are beyond U+FFFF.
        return code >= 0x10000 ? 12 : 14;
    case CharacterGroup::Number:
        return 13;
    default:
        return kRejected;
    }
}

} // namespace

int WordListCost(std::u16string_view text, bool codeUnitsAreBytes) {
    std::int64_t cost = 0;
    if (!text.empty() && (text.front() == u'\r' || text.front() == u'\n')) {
        cost += 8; // a list seldom begins with an empty line
    }
    int family = -1;        // of the letter or mark before; -1 after anything else
    bool lowercase = false; // the character before is an ASCII lowercase letter
    bool digit = false;
    std::int64_t lonely = 0; // what the letter before costs more if its word ends with it
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // A word of one letter of an alphabet ends here unless this goes on with it.
        const std::int64_t endedLonely = std::exchange(lonely, 0);
        cost += endedLonely;
        const bool wasDigit = std::exchange(digit, false);
        const bool wasLowercase = std::exchange(lowercase, false);
        const int familyBefore = std::exchange(family, -1);
        if (code < 0x80) {
            if (code == '\n') {
                cost += 1;
            } else if (code == '\r') {
                cost += i + 1 < text.size() && text[i + 1] == u'\n' ? 1 : 10;
            } else if (code == '\t') {
                cost += 10;
            } else if (code < 0x20 || code == 0x7F) {
                return kRejected;
            } else if (code == ' ') {
                cost += 4;
            } else if (IsAsciiLetter(code)) {
                family = 1;
                lowercase = code >= 'a';
                cost += familyBefore == 1 ? 3 : 5;
                cost += familyBefore > 1 ? 10 : 0;
                cost += wasLowercase && !lowercase ? 4 : 0;
            } else if (IsAsciiDigit(code)) {
                digit = true;
                cost += wasDigit ? 3 : 5;
            } else {
                cost += 7;
            }
            continue;
        }
        if (code == 0xFFFD) {
            return kRejected;
        }
        if (codeUnitsAreBytes && code >= 0xDC80 && code <= 0xDCFF) {
            cost += 24; // a byte of a file name that is no UTF-8
            continue;
        }
        const CharacterFacts facts = DescribeCharacter(code);
        switch (facts.group) {
        case CharacterGroup::Unassigned:
        case CharacterGroup::Control:
        case CharacterGroup::Surrogate:
            return kRejected;
        case CharacterGroup::Mark:
            family = familyBefore;
            cost += familyBefore >= 0 ? 8 - endedLonely : 16;
            continue;
        case CharacterGroup::Letter: {
            const int own = LetterFamily(code, facts);
            family = own != 0 ? own : std::max(familyBefore, 0);
            const LetterCosts letter = LetterCost(code, facts);
            if (familyBefore >= 0 && (own == 0 || familyBefore == 0 || own == familyBefore)) {
                cost += letter.next - endedLonely;
            } else {
                // Another script inside a word is dearer still.
                cost += letter.first + (familyBefore > 0 ? 10 : 0);
                // A letter of an alphabet alone is seldom a word.
                const bool alphabet = own == 1 || own == 2 || own == 3 || (own >= 100 && facts.widelyUsedScript);
                lonely = alphabet ? 6 : 0;
            }
            continue;
        }
        default:
            break;
        }
        const std::int64_t other = OtherCost(code, facts);
        if (other == kRejected) {
            return kRejected;
        }
        cost += other;
    }
    cost += lonely;
    return cost > INT32_MAX ? INT32_MAX : static_cast<int>(cost);
}

namespace {

// Valid UTF-8 from the first byte to the last.
bool IsWhollyUtf8(std::string_view bytes) {
    return CWString::FromUtf8(bytes).ToUtf8() == bytes;
}

CWString UpToNul(CWString text) {
    const int nul = text.Find(u'\0');
    if (nul >= 0) {
        text.Truncate(nul);
    }
    return text;
}

// Bytes that read cleanly in no encoding, shown in the system code page (a
// byte that is no character there as U+FFFD), up to a NUL.
ValueFileText Unreadable(std::string_view bytes, const CWString& systemName) {
    ValueFileText read;
    read.whole = false;
    CWString text;
    text_encoding_detail::DecodeBytes(bytes, systemName, systemName, text);
    read.text = UpToNul(std::move(text));
    return read;
}

} // namespace

ValueFileText ReadValueFileBytes(std::string_view bytes) {
    ValueFileText read;
    if (bytes.empty()) {
        return read;
    }
    CWString systemName = SystemEncodingName();
    text_encoding_detail::NormaliseEncodingName(systemName, CWString(), systemName);
    const ByteOrderMarkKind mark = DetectByteOrderMark(bytes);
    if (mark == ByteOrderMark::Utf16LE) {
        // The program's own form with its mark: every unit after it.
        const std::string_view body = bytes.substr(kUtf16Mark.size());
        read.text = TextFromUtf16Bytes(body);
        if (body.size() % 2 != 0 || static_cast<std::size_t>(read.text.GetLength()) * 2 != body.size()) {
            read.whole = false;
            return read;
        }
        read.decoded = true;
        read.form.encoding = CWString::Const(kProgramEncoding);
        read.form.mark = std::string(kUtf16Mark);
        return read;
    }
    if (mark != ByteOrderMark::None) {
        read.form = DecodeSettingsFile(bytes);
        if (read.form.failure.IsEmpty()) {
            read.text = std::move(read.form.text);
            read.decoded = true;
            return read;
        }
        const std::string_view body = StripByteOrderMark(bytes, mark);
        ValueFileText shown;
        shown.whole = false;
        shown.text =
            UpToNul(DecodeText(body, mark == ByteOrderMark::Utf8 ? CodePages::kUtf8 : CodePages::kUtf16BE).text);
        return shown;
    }
    const bool even = bytes.size() % 2 == 0;
    if (bytes.find('\0') != std::string_view::npos) {
        // No text editor writes a NUL; the program's lines end in 0D 00 0A 00.
        if (!even) {
            return Unreadable(bytes, systemName);
        }
        read.text = TextFromUtf16Bytes(bytes);
        read.whole = static_cast<std::size_t>(read.text.GetLength()) * 2 == bytes.size();
        return read;
    }

    struct Reading {
        CWString text;
        int cost = kRejected;
    };
    Reading utf8;
    if (IsWhollyUtf8(bytes)) {
        utf8.text = CWString::FromUtf8(bytes);
        utf8.cost = WordListCost(utf8.text.View());
    }
    Reading system;
    if (text_encoding_detail::DecodeBytes(bytes, systemName, systemName, system.text)) {
        system.cost = WordListCost(system.text.View());
    }
    Reading units;
    if (even) {
        units.text = TextFromUtf16Bytes(bytes);
        units.cost = WordListCost(units.text.View(), true);
        // A CR or LF as a unit's high byte: a unit of Gurmukhi, Gujarati,
        // Malayalam or Sinhala, or the line end of a file someone wrote.
        // In every unit it is a one-line value of one of those scripts the
        // program wrote; in some only, a file someone wrote.
        bool someLineEnd = false;
        bool everyLineEnd = true;
        for (std::size_t i = 1; i < bytes.size(); i += 2) {
            const bool lineEnd = bytes[i] == '\r' || bytes[i] == '\n';
            someLineEnd = someLineEnd || lineEnd;
            everyLineEnd = everyLineEnd && lineEnd;
        }
        if (units.cost != kRejected && everyLineEnd) {
            read.text = std::move(units.text);
            return read;
        }
        if (someLineEnd) {
            units.cost = kRejected;
        }
    }
    // Bytes of ASCII alone are a word someone wrote, or one the program
    // wrote in characters whose units are ASCII bytes (手 is 4B 62, ✨ 28 27)
    // without a mark, which it reads as that: the UTF-16LE reading of ASCII
    // someone wrote is rare characters, dearer by far.
    if (units.cost != kRejected && utf8.cost != kRejected &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
        units.cost <= utf8.cost * 3 / 2 + 2) {
        read.text = std::move(units.text);
        return read;
    }
    // The cheapest reading; on a tie one someone wrote, the system code
    // page's first (the program marks what would read otherwise now). ASCII
    // alone reads the same in both: as UTF-8, which holds every later change.
    Reading* best = nullptr;
    for (Reading* reading : {&system, &utf8, &units}) {
        if (reading->cost != kRejected && (!best || reading->cost < best->cost)) {
            best = reading;
        }
    }
    if (best == &system && utf8.cost == system.cost && utf8.text == system.text) {
        best = &utf8;
    }
    if (!best) {
        return Unreadable(bytes, systemName);
    }
    read.text = std::move(best->text);
    if (best != &units) {
        read.decoded = true;
        read.form.encoding = best == &utf8 ? CWString::Const(u"UTF-8") : systemName;
    }
    return read;
}

std::string ProgramValueFileBytes(std::u16string_view value) {
    std::string bytes(Utf16Bytes(value));
    const ValueFileText read = ReadValueFileBytes(bytes);
    if (read.decoded || !read.whole || read.text.View() != value) {
        bytes.insert(0, kUtf16Mark);
    }
    return bytes;
}

} // namespace settings_detail
