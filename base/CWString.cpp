/*
 * A UTF-16 text whose units are either shared with constant storage (capacity 0, never freed or
 * written) or held in its own malloc'd buffer with room for capacity units plus a terminating
 * zero. MakeOwned is the single point where a text gets or enlarges its own buffer: methods that
 * write in place call it first, so a shared constant is copied before any change. UTF-8 decoding
 * and encoding live here too; the decoder never writes more units than it reads bytes, and
 * CountUtf8Bytes predicts exactly what EncodeUtf8Into writes, so both directions can fill a buffer
 * sized in advance.
 */
#include "base/CWString.h"

#include "base/LargeMemory.h"
#include "base/Utf8Encode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Adds one unit for the terminator, and throws instead of returning null, so callers never check
// the result.
char16_t* AllocUnits(int capacity) {
    // capacity + 1 for the terminator
    auto* p = static_cast<char16_t*>(std::malloc((static_cast<size_t>(capacity) + 1) * sizeof(char16_t)));
    if (!p) {
        // As the platform runtime, out of memory ends the process unless the
        // work at hand catches it (a rename row, an opened file) to fail alone.
        throw std::bad_alloc();
    }
    AdviseLargeBuffer(p, (static_cast<size_t>(capacity) + 1) * sizeof(char16_t));
    return p;
}

int Clamp(int value, int lo, int hi) {
    return std::min(std::max(value, lo), hi);
}

} // namespace

CU8String::CU8String(const CWString& text) : m_bytes(text.ToUtf8()) {}

// A null pointer gives an empty text.
CWString::CWString(const char16_t* text) : CWString(std::u16string_view(text ? text : u"")) {}

// A null pointer or a length of 0 or less gives an empty text.
CWString::CWString(const char16_t* text, int length)
    : CWString(text && length > 0 ? std::u16string_view(text, static_cast<size_t>(length)) : std::u16string_view()) {}

CWString::CWString(std::u16string_view text) {
    // An empty view allocates nothing.
    if (!text.empty()) {
        MakeOwned(static_cast<int>(text.size()));
        auto* buf = const_cast<char16_t*>(m_text);
        std::memcpy(buf, text.data(), text.size() * sizeof(char16_t));
        m_length = static_cast<int>(text.size());
        buf[m_length] = 0;
    }
}

// No buffer is allocated: the constant's units are referenced, and the destructor never frees them
// because the capacity is not raised.
CWString::CWString(CWConstString constant) noexcept : m_text(constant.GetText()), m_length(constant.GetLength()) {}

CWString::CWString(const CWString& other) {
    // A text that does not own its buffer is shared by pointer. An owned one is copied into a
    // buffer of this text's own, and only when it is non-empty.
    if (!other.OwnsBuffer()) {
        m_text = other.m_text;
        m_length = other.m_length;
    } else if (other.m_length > 0) {
        MakeOwned(other.m_length);
        auto* buf = const_cast<char16_t*>(m_text);
        std::memcpy(buf, other.m_text, static_cast<size_t>(other.m_length) * sizeof(char16_t));
        m_length = other.m_length;
        buf[m_length] = 0;
    }
}

CWString::CWString(CWString&& other) noexcept
    : m_text(other.m_text), m_length(other.m_length), m_capacity(other.m_capacity) {
    // The source is left pointing at an empty literal with capacity 0, so its destructor frees
    // nothing.
    other.m_text = u"";
    other.m_length = 0;
    other.m_capacity = 0;
}

CWString::~CWString() {
    // Only an owned buffer is freed; capacity 0 means the units belong to a constant or a literal.
    if (m_capacity > 0) {
        std::free(const_cast<char16_t*>(m_text));
    }
}

CWString& CWString::operator=(const CWString& other) {
    if (this != &other) {
        // A shared source is shared in turn, after this text's own buffer is released. An owned
        // source is copied through the view assignment, which reuses this text's buffer when it is
        // large enough.
        if (!other.OwnsBuffer()) {
            Empty();
            if (m_capacity > 0) {
                std::free(const_cast<char16_t*>(m_text));
                m_capacity = 0;
            }
            m_text = other.m_text;
            m_length = other.m_length;
        } else {
            *this = other.View();
        }
    }
    return *this;
}

CWString& CWString::operator=(CWString&& other) noexcept {
    if (this != &other) {
        if (m_capacity > 0) {
            std::free(const_cast<char16_t*>(m_text));
        }
        m_text = other.m_text;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_text = u"";
        other.m_length = 0;
        other.m_capacity = 0;
    }
    return *this;
}

CWString& CWString::operator=(std::u16string_view text) {
    // The view may point into our own buffer.
    if (!text.empty() && m_capacity > 0 && text.data() >= m_text && text.data() < m_text + m_capacity + 1) {
        CWString copy(text);
        return *this = std::move(copy);
    }
    // Setting the length to 0 before MakeOwned means a reallocation copies none of the old
    // content.
    m_length = 0;
    if (text.empty()) {
        if (m_capacity > 0) {
            const_cast<char16_t*>(m_text)[0] = 0;
        } else {
            m_text = u"";
        }
        return *this;
    }
    MakeOwned(static_cast<int>(text.size()));
    auto* buf = const_cast<char16_t*>(m_text);
    std::memcpy(buf, text.data(), text.size() * sizeof(char16_t));
    m_length = static_cast<int>(text.size());
    buf[m_length] = 0;
    return *this;
}

void CWString::MakeOwned(int minCapacity) {
    // Returns at once when the buffer is owned and large enough. Otherwise a shared text gets a
    // buffer of at least 15 units, and an owned one grows to at least 1.5 times its capacity: with
    // capacity 20 and 21 needed, the new capacity is 30.
    if (m_capacity > 0 && m_capacity >= minCapacity) {
        return;
    }
    int capacity = std::max(minCapacity, 15);
    if (m_capacity > 0) {
        // Grows by half, never past a text's limit.
        const std::int64_t grown = std::int64_t{m_capacity} + m_capacity / 2;
        capacity = static_cast<int>(std::max<std::int64_t>(
            capacity, std::min<std::int64_t>(grown, std::numeric_limits<int>::max() - 1)));
    }
    char16_t* buf = AllocUnits(capacity);
    // The current units are carried over, which is how a shared constant becomes a private copy
    // before a change.
    if (m_length > 0) {
        std::memcpy(buf, m_text, static_cast<size_t>(m_length) * sizeof(char16_t));
    }
    buf[m_length] = 0;
    if (m_capacity > 0) {
        std::free(const_cast<char16_t*>(m_text));
    }
    m_text = buf;
    m_capacity = capacity;
}

namespace {

// Decodes UTF-8 into `out`, which has room for one unit per byte (no
// sequence gives more units than it has bytes); the units written. Bad bytes
// give U+FFFD as Utf8ToUtf16 does. Runs of ASCII go eight bytes at a time.
size_t DecodeUtf8Into(std::string_view bytes, char16_t* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    size_t o = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            // A set high bit in any of the eight bytes sends that stretch through the slow path;
            // otherwise each byte becomes one unit.
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int b = 0; b < 8; ++b) {
                    out[o + static_cast<size_t>(b)] = static_cast<char16_t>(s[i + static_cast<size_t>(b)]);
                }
                i += 8;
                o += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            out[o++] = c;
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // The lead-byte ranges exclude C0 and C1, whose sequences would always be overlong, and F5
        // to FF, which go past U+10FFFF. A stray continuation byte also falls to the else branch.
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            out[o++] = 0xFFFD;
            ++i;
            continue;
        }
        size_t k = 1;
        // `k` ends as the number of bytes consumed: the lead plus each continuation byte read
        // before a foreign byte or the end of input.
        for (; k <= static_cast<size_t>(need) && i + k < n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // A short, overlong, out-of-range or surrogate sequence gives one U+FFFD. For E2 82
        // followed by 'A', `k` is 2, so the two bytes become U+FFFD and 'A' is decoded next.
        if (k != static_cast<size_t>(need) + 1 || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out[o++] = 0xFFFD;
            i += k; // the lead byte and the continuation bytes seen
            continue;
        }
        // A four-byte sequence gives two units from four bytes, so the output never has more units
        // than the input had bytes.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[o++] = char16_t(0xD800 + (cp >> 10));
            out[o++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[o++] = char16_t(cp);
        }
        i += static_cast<size_t>(need) + 1;
    }
    return o;
}

} // namespace

CWString CWString::FromUtf8(std::string_view bytes) {
    // Straight into the text's own buffer: a large file's text is not
    // decoded into a scratch string and copied.
    // A short text goes through the stack, so its buffer is no larger than it.
    constexpr size_t kShort = 2048;
    // The stack array matches the bound of one unit per byte. The view constructor then copies
    // only the units decoded.
    if (bytes.size() <= kShort) {
        char16_t units[kShort];
        return CWString(std::u16string_view(units, DecodeUtf8Into(bytes, units)));
    }
    CWString text;
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max() - 1)) {
        return CWString(Utf8ToUtf16(bytes));
    }
    // The buffer gets one unit per byte and is then truncated to the units actually written, so a
    // large text is decoded just once.
    char16_t* out = text.SetLengthForOverwrite(static_cast<int>(bytes.size()));
    text.Truncate(static_cast<int>(DecodeUtf8Into(bytes, out)));
    return text;
}

CWString CWString::FromCodePoint(char32_t cp) {
    CWString s;
    // Values past U+10FFFF become U+FFFD.
    if (cp > 0x10FFFF) {
        cp = 0xFFFD;
    }
    // For U+1F600: 0xF600 splits into D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        s.Append(char16_t(0xD800 + (cp >> 10)));
        s.Append(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        s.Append(char16_t(cp));
    }
    return s;
}

CWString CWString::Repeat(char16_t unit, int count) {
    CWString s;
    if (count > 0) {
        // SetLength zero-fills the units and makes the buffer owned, and `fill` then overwrites
        // them.
        char16_t* p = s.SetLength(count);
        std::fill(p, p + count, unit);
    }
    return s;
}

std::string CWString::ToUtf8() const {
    return Utf16ToUtf8(View());
}

// An owned buffer is kept for reuse; a shared text just points at an empty literal again.
void CWString::Empty() noexcept {
    if (m_capacity > 0) {
        const_cast<char16_t*>(m_text)[0] = 0;
    } else {
        m_text = u"";
    }
    m_length = 0;
}

void CWString::Reserve(int capacity) {
    if (capacity > 0) {
        MakeOwned(capacity);
    }
}

char16_t* CWString::SetLength(int length) {
    length = std::max(length, 0);
    // The buffer is owned even for length 0, so the caller may write through the pointer it
    // returns. New units are zero.
    MakeOwned(std::max(length, 1));
    auto* buf = const_cast<char16_t*>(m_text);
    if (length > m_length) {
        std::fill(buf + m_length, buf + length, u'\0');
    }
    m_length = length;
    buf[m_length] = 0;
    return buf;
}

void CWString::SetAt(int index, char16_t unit) {
    // An index out of range is ignored.
    if (index < 0 || index >= m_length) {
        return;
    }
    // Makes a shared constant private before the write.
    MakeOwned(m_length);
    const_cast<char16_t*>(m_text)[index] = unit;
}

CWString& CWString::Append(std::u16string_view text) {
    if (text.empty()) {
        return *this;
    }
    const int add = static_cast<int>(text.size());
    // The view may point into our own buffer, which MakeOwned may move.
    if (m_capacity > 0 && text.data() >= m_text && text.data() <= m_text + m_length && m_length + add > m_capacity) {
        std::u16string copy(text);
        return Append(std::u16string_view(copy));
    }
    if (m_capacity == 0 || m_length + add > m_capacity) {
        MakeOwned(m_length + add);
    }
    auto* buf = const_cast<char16_t*>(m_text);
    std::memmove(buf + m_length, text.data(), static_cast<size_t>(add) * sizeof(char16_t));
    m_length += add;
    buf[m_length] = 0;
    return *this;
}

CWString& CWString::Append(char16_t unit) {
    if (m_capacity == 0 || m_length + 1 > m_capacity) {
        MakeOwned(m_length + 1);
    }
    auto* buf = const_cast<char16_t*>(m_text);
    buf[m_length++] = unit;
    buf[m_length] = 0;
    return *this;
}

CWString& CWString::AppendInt(long long value) {
    char16_t tmp[24];
    int n = 0;
    // The negation is done in unsigned arithmetic, so LLONG_MIN yields 9223372036854775808 without
    // overflow. The 24 units hold 19 digits and a sign.
    unsigned long long v =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        tmp[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0) {
        tmp[n++] = u'-';
    }
    std::reverse(tmp, tmp + n);
    return Append(std::u16string_view(tmp, static_cast<size_t>(n)));
}

void CWString::Insert(int position, std::u16string_view text) {
    if (text.empty()) {
        return;
    }
    // The text is rebuilt with the capacity reserved once, so `text` may point into this text's
    // own buffer.
    position = Clamp(position, 0, m_length);
    CWString result;
    result.Reserve(m_length + static_cast<int>(text.size()));
    result.Append(View().substr(0, static_cast<size_t>(position)));
    result.Append(text);
    result.Append(View().substr(static_cast<size_t>(position)));
    *this = std::move(result);
}

void CWString::Remove(int position, int count) {
    // A negative position shortens the range: Remove(-2, 5) removes units 0 to 2.
    if (position < 0) {
        count += position;
        position = 0;
    }
    if (position >= m_length || count <= 0) {
        return;
    }
    count = std::min(count, m_length - position);
    // Makes a shared constant private before the units are moved.
    MakeOwned(m_length);
    auto* buf = const_cast<char16_t*>(m_text);
    std::memmove(buf + position, buf + position + count,
                 static_cast<size_t>(m_length - position - count) * sizeof(char16_t));
    m_length -= count;
    buf[m_length] = 0;
}

char16_t* CWString::SetLengthForOverwrite(int length) {
    length = std::max(length, 0);
    // The new units are left unset for the caller to fill. Only the terminator is written.
    MakeOwned(std::max(length, 1));
    auto* buf = const_cast<char16_t*>(m_text);
    m_length = length;
    buf[m_length] = 0;
    return buf;
}

bool CWString::CanHold(std::size_t units) noexcept {
    if (units > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1)) {
        return false;
    }
    // Allows room for the terminator, in bytes.
    return CanHoldBytes((units + 1) * sizeof(char16_t));
}

void CWString::Truncate(int length) {
    if (length < 0) {
        length = 0;
    }
    if (length >= m_length) {
        return;
    }
    // A shared constant cannot take a terminator in place, so the kept prefix is copied into a
    // buffer of this text's own.
    if (m_capacity == 0) {
        // constant text: copy the kept part
        *this = CWString(View().substr(0, static_cast<size_t>(length)));
        return;
    }
    m_length = length;
    const_cast<char16_t*>(m_text)[m_length] = 0;
}

CWString CWString::Mid(int position, int count) const {
    // A negative position shortens a non-negative count: Mid(-2, 5) gives units 0 to 2, and
    // Mid(-5, 3) gives an empty text. A negative count means up to the end.
    if (position < 0) {
        if (count >= 0) {
            count += position;
            if (count <= 0) {
                return {};
            }
        }
        position = 0;
    }
    if (position >= m_length) {
        return {};
    }
    if (count < 0 || count > m_length - position) {
        count = m_length - position;
    }
    return CWString(View().substr(static_cast<size_t>(position), static_cast<size_t>(count)));
}

CWString CWString::Left(int count) const {
    return count <= 0 ? CWString() : Mid(0, count);
}

CWString CWString::Right(int count) const {
    if (count <= 0) {
        return {};
    }
    // Right(10) on a 4-unit text gives all 4 units.
    count = std::min(count, m_length);
    return Mid(m_length - count, count);
}

int CWString::Find(std::u16string_view needle, int start) const noexcept {
    if (start < 0) {
        start = 0;
    }
    // A start equal to the length is allowed, so an empty needle is found at the end.
    if (start > m_length) {
        return -1;
    }
    const size_t pos = View().find(needle, static_cast<size_t>(start));
    return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int CWString::Find(char16_t unit, int start) const noexcept {
    if (start < 0) {
        start = 0;
    }
    // Unlike the text search, a start at the length already fails, because no unit lies there.
    if (start >= m_length) {
        return -1;
    }
    const size_t pos = View().find(unit, static_cast<size_t>(start));
    return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int CWString::ReverseFind(char16_t unit) const noexcept {
    const size_t pos = View().rfind(unit);
    return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int CWString::ReverseFind(std::u16string_view needle) const noexcept {
    const size_t pos = View().rfind(needle);
    return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int CWString::FindNoCase(std::u16string_view needle, int start) const noexcept {
    if (start < 0) {
        start = 0;
    }
    const int n = static_cast<int>(needle.size());
    // This also rejects a needle longer than what remains after `start`, so the loop below never
    // reads past the text.
    if (start > m_length || n > m_length - start) {
        return -1;
    }
    if (n == 0) {
        return start;
    }
    // Units are compared after AsciiLower, with a quick check on the first unit before the inner
    // loop.
    const char16_t first = AsciiLower(needle[0]);
    for (int i = start; i + n <= m_length; ++i) {
        if (AsciiLower(m_text[i]) != first) {
            continue;
        }
        int k = 1;
        while (k < n && AsciiLower(m_text[i + k]) == AsciiLower(needle[static_cast<size_t>(k)])) {
            ++k;
        }
        if (k == n) {
            return i;
        }
    }
    return -1;
}

int CWString::FindOneOf(std::u16string_view units, int start) const noexcept {
    if (start < 0) {
        start = 0;
    }
    if (start >= m_length) {
        return -1;
    }
    const size_t pos = View().find_first_of(units, static_cast<size_t>(start));
    return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

bool CWString::StartsWith(std::u16string_view prefix) const noexcept {
    return View().starts_with(prefix);
}

bool CWString::EndsWith(std::u16string_view suffix) const noexcept {
    return View().ends_with(suffix);
}

// Matches are found left to right without overlapping: replacing "aa" with "b" in "aaa" gives "ba"
// and returns 1.
int CWString::Replace(std::u16string_view from, std::u16string_view to) {
    if (from.empty() || m_length == 0) {
        return 0;
    }
    const std::u16string_view src = View();
    size_t pos = src.find(from);
    if (pos == std::u16string_view::npos) {
        return 0;
    }
    CWString result;
    result.Reserve(m_length);
    size_t last = 0;
    int count = 0;
    while (pos != std::u16string_view::npos) {
        result.Append(src.substr(last, pos - last));
        result.Append(to);
        last = pos + from.size();
        ++count;
        pos = src.find(from, last);
    }
    result.Append(src.substr(last));
    *this = std::move(result);
    return count;
}

int CWString::Compare(std::u16string_view other) const noexcept {
    const int c = View().compare(other);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CWString::CompareNoCase(std::u16string_view other) const noexcept {
    // Equal prefixes order the shorter text first.
    const size_t n = std::min(static_cast<size_t>(m_length), other.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t a = AsciiLower(m_text[i]);
        const char16_t b = AsciiLower(other[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    if (static_cast<size_t>(m_length) == other.size()) {
        return 0;
    }
    return static_cast<size_t>(m_length) < other.size() ? -1 : 1;
}

void CWString::MakeUpper() {
    for (int i = 0; i < m_length; ++i) {
        // Nothing is copied until a lowercase ASCII letter is found, so a shared constant that
        // needs no change stays shared. The conversion then starts at that index, since the units
        // before it needed no change.
        if (m_text[i] >= u'a' && m_text[i] <= u'z') {
            MakeOwned(m_length);
            auto* buf = const_cast<char16_t*>(m_text);
            for (; i < m_length; ++i) {
                buf[i] = AsciiUpper(buf[i]);
            }
            return;
        }
    }
}

void CWString::MakeLower() {
    for (int i = 0; i < m_length; ++i) {
        // Same pattern as MakeUpper, keyed on uppercase ASCII letters.
        if (m_text[i] >= u'A' && m_text[i] <= u'Z') {
            MakeOwned(m_length);
            auto* buf = const_cast<char16_t*>(m_text);
            for (; i < m_length; ++i) {
                buf[i] = AsciiLower(buf[i]);
            }
            return;
        }
    }
}

CWString CWString::ToUpper() const {
    CWString s(*this);
    s.MakeUpper();
    return s;
}

CWString CWString::ToLower() const {
    CWString s(*this);
    s.MakeLower();
    return s;
}

CWString& CWString::Trim() {
    // Trimming the end first means TrimLeft's Remove shifts fewer units.
    TrimRight();
    return TrimLeft();
}

CWString& CWString::TrimLeft() {
    int i = 0;
    while (i < m_length && IsPlatformBlank(m_text[i])) {
        ++i;
    }
    if (i > 0) {
        Remove(0, i);
    }
    return *this;
}

CWString& CWString::TrimRight() {
    int n = m_length;
    while (n > 0 && IsPlatformBlank(m_text[n - 1])) {
        --n;
    }
    Truncate(n);
    return *this;
}

CWString operator+(const CWString& a, std::u16string_view b) {
    CWString r;
    // The full length is reserved once, so the two appends never reallocate.
    r.Reserve(a.GetLength() + static_cast<int>(b.size()));
    r.Append(a.View());
    r.Append(b);
    return r;
}

CWString operator+(std::u16string_view a, const CWString& b) {
    CWString r;
    r.Reserve(static_cast<int>(a.size()) + b.GetLength());
    r.Append(a);
    r.Append(b.View());
    return r;
}

CWString operator+(const CWString& a, char16_t b) {
    CWString r;
    r.Reserve(a.GetLength() + 1);
    r.Append(a.View());
    r.Append(b);
    return r;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
    // Sized for one unit per byte, the decoder's maximum, and then shrunk to the units written.
    std::u16string out(bytes.size(), u'\0'); // never more units than bytes
    out.resize(DecodeUtf8Into(bytes, out.data()));
    return out;
}

namespace {

// One code point from the text at i (a pair, or a lone surrogate as U+FFFD),
// written at out; i is left on its last unit. Answers the bytes written.
size_t EncodeOne(std::u16string_view text, size_t& i, char* out) noexcept {
    char32_t cp = text[i];
    // Only a high surrogate directly followed by a low one forms a pair. Any other surrogate
    // becomes U+FFFD, which takes three bytes.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    // The pair D83D DE00 gives 0x1F600, written as F0 9F 98 80.
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

size_t CountUtf8Bytes(std::u16string_view text) noexcept {
    // One byte per unit, one more from U+0080 and one more from U+0800; the
    // two units of a pair make four bytes, not six.
    size_t above7f = 0;
    size_t above7ff = 0;
    size_t surrogates = 0;
    for (const char16_t unit : text) {
        // Each surrogate unit counts three bytes, which matches the U+FFFD written for a lone
        // surrogate.
        above7f += unit >= 0x80 ? 1 : 0;
        above7ff += unit >= 0x800 ? 1 : 0;
        surrogates += (unit & 0xF800) == 0xD800 ? 1 : 0;
    }
    size_t length = text.size() + above7f + above7ff;
    if (surrogates > 0) {
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1])) {
                // A well-formed pair counts 3 + 3 but is encoded in 4 bytes, so 2 are taken off.
                length -= 2;
                ++i;
            }
        }
    }
    return length;
}

size_t EncodeUtf8Into(std::u16string_view text, char* out) noexcept {
    const size_t n = text.size();
    const char16_t* units = text.data();
    char* const begin = out;
    size_t i = 0;
    while (i < n) {
        // Runs of ASCII, the bulk of most texts, eight units at a time.
        while (std::endian::native == std::endian::little && i + 8 <= n) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, units + i, 8);
            std::memcpy(&b, units + i + 4, 8);
            if (((a | b) & 0xFF80FF80FF80FF80ULL) != 0) {
                break;
            }
            // Gathers the low byte of each unit. For "ABCD", the word 0x0044004300420041 packs to
            // 0x44434241, written as 41 42 43 44.
            const std::uint64_t low =
                (a & 0xFF) | ((a >> 8) & 0xFF00) | ((a >> 16) & 0xFF0000) | ((a >> 24) & 0xFF000000);
            const std::uint64_t high =
                (b & 0xFF) | ((b >> 8) & 0xFF00) | ((b >> 16) & 0xFF0000) | ((b >> 24) & 0xFF000000);
            const std::uint64_t packed = low | (high << 32);
            std::memcpy(out, &packed, 8);
            out += 8;
            i += 8;
        }
        if (i >= n) {
            break;
        }
        out += EncodeOne(text, i, out);
        // EncodeOne leaves `i` on the last unit it used, so one step here moves past a single unit
        // or a pair.
        ++i;
    }
    return static_cast<size_t>(out - begin);
}

std::string Utf16ToUtf8(std::u16string_view text) {
    // CountUtf8Bytes gives the exact size, so the string needs no resizing after encoding.
    std::string out(CountUtf8Bytes(text), '\0');
    EncodeUtf8Into(text, out.data());
    return out;
}
