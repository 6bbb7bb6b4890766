#pragma once
// The text type of the whole program: UTF-16 code units, never null.
// A value either refers to constant text (no copy, no ownership) or owns a
// zero-terminated buffer. Positions are 0-based code-unit indices; a search
// that finds nothing gives -1. Equality and ordering compare code units as
// unsigned 16-bit numbers; case folding touches ASCII letters only.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CWString;

// Non-owning view of constant text (a literal, or text that outlives the view).
class CWConstString {
public:
    constexpr CWConstString() noexcept = default;
    constexpr CWConstString(const char16_t* text) noexcept
        : m_text(text ? text : u""), m_length(text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0) {}
    constexpr CWConstString(const char16_t* text, int length) noexcept
        : m_text(text ? text : u""), m_length(text ? length : 0) {}

    constexpr const char16_t* GetText() const noexcept { return m_text; }
    constexpr int GetLength() const noexcept { return m_length; }
    constexpr bool IsEmpty() const noexcept { return m_length == 0; }
    constexpr std::u16string_view View() const noexcept { return {m_text, static_cast<size_t>(m_length)}; }
    constexpr operator std::u16string_view() const noexcept { return View(); }

private:
    const char16_t* m_text = u"";
    int m_length = 0;
};

// UTF-8 bytes for the calls that need them (zero-terminated).
class CU8String {
public:
    CU8String() = default;
    explicit CU8String(std::string bytes) : m_bytes(std::move(bytes)) {}
    explicit CU8String(std::string_view bytes) : m_bytes(bytes) {}
    explicit CU8String(const char* bytes) : m_bytes(bytes ? bytes : "") {}
    explicit CU8String(const CWString& text);

    const char* GetText() const noexcept { return m_bytes.c_str(); }
    int GetLength() const noexcept { return static_cast<int>(m_bytes.size()); }
    bool IsEmpty() const noexcept { return m_bytes.empty(); }
    const std::string& Str() const noexcept { return m_bytes; }
    std::string_view View() const noexcept { return m_bytes; }

    friend bool operator==(const CU8String&, const CU8String&) = default;

private:
    std::string m_bytes;
};

class CWString {
public:
    CWString() noexcept = default;
    CWString(const char16_t* text);             // copies
    CWString(const char16_t* text, int length); // copies
    CWString(std::u16string_view text);         // copies
    CWString(const std::u16string& text) : CWString(std::u16string_view(text)) {}
    CWString(CWConstString constant) noexcept; // refers, no copy
    CWString(const CWString& other);
    CWString(CWString&& other) noexcept;
    ~CWString();

    CWString& operator=(const CWString& other);
    CWString& operator=(CWString&& other) noexcept;
    CWString& operator=(std::u16string_view text);
    CWString& operator=(const char16_t* text) { return *this = std::u16string_view(text ? text : u""); }

    // A value that refers to the given constant text without copying it.
    static CWString Const(const char16_t* text) noexcept { return CWString(CWConstString(text)); }
    // UTF-8 to UTF-16; invalid sequences become U+FFFD.
    static CWString FromUtf8(std::string_view bytes);
    // One code point (a surrogate pair above U+FFFF).
    static CWString FromCodePoint(char32_t codePoint);
    // A run of `count` copies of one unit.
    static CWString Repeat(char16_t unit, int count);

    const char16_t* GetText() const noexcept { return m_text; }
    const char16_t* c_str() const noexcept { return m_text; }
    int GetLength() const noexcept { return m_length; }
    bool IsEmpty() const noexcept { return m_length == 0; }
    bool OwnsBuffer() const noexcept { return m_capacity > 0; }
    std::u16string_view View() const noexcept { return {m_text, static_cast<size_t>(m_length)}; }
    operator std::u16string_view() const noexcept { return View(); }
    std::u16string ToU16() const { return std::u16string(View()); }
    std::string ToUtf8() const;

    char16_t operator[](int index) const noexcept { return m_text[index]; }
    // The unit at `index`, or 0 outside the text.
    char16_t At(int index) const noexcept { return index >= 0 && index < m_length ? m_text[index] : u'\0'; }
    char16_t First() const noexcept { return m_text[0]; }
    char16_t Last() const noexcept { return m_length > 0 ? m_text[m_length - 1] : u'\0'; }

    // Editing: the value then owns its buffer.
    void Empty() noexcept;
    void Reserve(int capacity);
    // Resizes to `length` units (new units are zero) and gives the writable buffer.
    char16_t* SetLength(int length);
    // As SetLength, but new units are left unset: for a decoder that writes
    // them at once and truncates to what it wrote.
    char16_t* SetLengthForOverwrite(int length);
    // Whether a text of `units` code units can be had now: within a text's
    // limit, and a buffer of that size is there to take (it is given back
    // at once). A text's buffer that cannot be had throws std::bad_alloc,
    // which ends the process unless the work at hand catches it, so a text
    // whose size comes from outside (a file's) is asked about first, to fail
    // that one file instead.
    static bool CanHold(std::size_t units) noexcept;
    void SetAt(int index, char16_t unit);
    CWString& Append(std::u16string_view text);
    CWString& Append(const char16_t* text, int length) { return Append(std::u16string_view(text, length)); }
    CWString& Append(char16_t unit);
    CWString& AppendInt(long long value);
    CWString& operator+=(std::u16string_view text) { return Append(text); }
    CWString& operator+=(const CWString& text) { return Append(text.View()); }
    CWString& operator+=(const char16_t* text) { return Append(std::u16string_view(text ? text : u"")); }
    CWString& operator+=(char16_t unit) { return Append(unit); }
    void Insert(int position, std::u16string_view text);
    // Removes `count` units from `position` (clamped to the text).
    void Remove(int position, int count);
    void Truncate(int length);

    // Pieces (positions and counts clamped; a negative count means to the end).
    CWString Mid(int position, int count = -1) const;
    CWString Left(int count) const;
    CWString Right(int count) const;

    // Searching; -1 when not found. An empty needle is found at `start` when start is inside 0..length.
    int Find(std::u16string_view needle, int start = 0) const noexcept;
    int Find(char16_t unit, int start = 0) const noexcept;
    int ReverseFind(char16_t unit) const noexcept;
    int ReverseFind(std::u16string_view needle) const noexcept;
    int FindNoCase(std::u16string_view needle, int start = 0) const noexcept;
    int FindOneOf(std::u16string_view units, int start = 0) const noexcept;
    bool Contains(std::u16string_view needle) const noexcept { return Find(needle) >= 0; }
    bool StartsWith(std::u16string_view prefix) const noexcept;
    bool EndsWith(std::u16string_view suffix) const noexcept;
    // Replaces every non-overlapping occurrence from the left; returns the count.
    int Replace(std::u16string_view from, std::u16string_view to);

    // Ordinal comparison by unsigned code unit: <0, 0 or >0.
    int Compare(std::u16string_view other) const noexcept;
    // Ordinal comparison with ASCII letters folded.
    int CompareNoCase(std::u16string_view other) const noexcept;
    bool EqualsNoCase(std::u16string_view other) const noexcept { return CompareNoCase(other) == 0; }

    void MakeUpper(); // ASCII letters only
    void MakeLower(); // ASCII letters only
    CWString ToUpper() const;
    CWString ToLower() const;

    // Platform trim: code units below 33 and U+3000 (not U+00A0) at the ends.
    CWString& Trim();
    CWString& TrimLeft();
    CWString& TrimRight();

    friend bool operator==(const CWString& a, const CWString& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const CWString& a, std::u16string_view b) noexcept { return a.View() == b; }
    friend bool operator==(const CWString& a, const char16_t* b) noexcept {
        return a.View() == std::u16string_view(b ? b : u"");
    }
    friend std::strong_ordering operator<=>(const CWString& a, const CWString& b) noexcept {
        return a.View() <=> b.View();
    }
    friend std::strong_ordering operator<=>(const CWString& a, std::u16string_view b) noexcept {
        return a.View() <=> b;
    }

    friend CWString operator+(const CWString& a, std::u16string_view b);
    friend CWString operator+(const CWString& a, const CWString& b) { return a + b.View(); }
    friend CWString operator+(const CWString& a, const char16_t* b) { return a + std::u16string_view(b ? b : u""); }
    friend CWString operator+(std::u16string_view a, const CWString& b);
    friend CWString operator+(const char16_t* a, const CWString& b) { return std::u16string_view(a ? a : u"") + b; }
    friend CWString operator+(const CWString& a, char16_t b);

private:
    void MakeOwned(int minCapacity);

    const char16_t* m_text = u""; // never null; m_buffer when owned
    int m_length = 0;
    int m_capacity = 0; // > 0 when the value owns m_text
};

// ASCII-only case helpers shared by the text services.
constexpr char16_t AsciiUpper(char16_t c) noexcept {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}
constexpr char16_t AsciiLower(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}
constexpr bool IsPlatformBlank(char16_t c) noexcept {
    return c < 33 || c == 0x3000;
}
constexpr bool IsHighSurrogate(char16_t c) noexcept {
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c) noexcept {
    return c >= 0xDC00 && c <= 0xDFFF;
}
// The units of the character at `i`: two for a high surrogate followed by a
// low one, else one (a lone surrogate is a character of its own, and the
// unit after it is not taken with it).
constexpr std::size_t CharacterUnitsAt(std::u16string_view text, std::size_t i) noexcept {
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

// UTF-8 helpers (invalid input becomes U+FFFD).
std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

struct CWStringHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>()(text); }
    size_t operator()(const CWString& text) const noexcept { return std::hash<std::u16string_view>()(text.View()); }
};

template <> struct std::hash<CWString> {
    size_t operator()(const CWString& text) const noexcept { return std::hash<std::u16string_view>()(text.View()); }
};
