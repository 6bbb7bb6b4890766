/*
 * Converts file names between UTF-16 paths and native UTF-8 byte strings so that any byte string
 * survives a round trip. NativeToPath decodes well-formed UTF-8 and turns each byte that is not
 * part of a valid sequence into a lone low surrogate, 0xDC00 plus the byte. PathToNative turns
 * those units back into the same raw bytes and encodes everything else as UTF-8.
 */
#include "base/FileNameCodec.h"

namespace {

// Length of the valid UTF-8 sequence at `p`, or 0 when the bytes there are
// not one (overlong forms, encoded surrogates and values above U+10FFFF
// included), with its code point in `cp`.
int DecodeUtf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    const unsigned char b0 = p[0];
    int length = 0;
    char32_t min = 0;
    // Lead bytes C0 and C1 could only start overlong forms, and F5 and above would exceed
    // U+10FFFF, so these ranges reject them at once.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The min check rejects overlong encodings; for example, E0 80 80 decodes to 0, which is below
    // 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string PathToNative(std::u16string_view path) {
    std::string out;
    PathToNative(path, out);
    return out;
}

void PathToNative(std::u16string_view path, std::string& out) {
    out.clear();
    out.reserve(path.size() + path.size() / 2);
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = path[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Only DC80 to DCFF can be escapes, because NativeToPath escapes only bytes of 0x80 and
        // above. For example, U+DCE9 becomes byte 0xE9.
        if (c >= 0xDC80 && c <= 0xDCFF) { // an escaped raw byte
            out.push_back(static_cast<char>(c - 0xDC00));
            continue;
        }
        if (IsHighSurrogate(static_cast<char16_t>(c)) && i + 1 < n && IsLowSurrogate(path[i + 1])) {
            // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate that no name on disk produces
        }
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        // This final continuation byte is shared by the two-, three- and four-byte forms.
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

CWString NativeToPath(std::string_view bytes) {
    CWString out;
    if (bytes.empty())
        return out;
    char16_t* buffer = out.SetLength(static_cast<int>(bytes.size())); // UTF-16 never needs more units than bytes
    int length = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            buffer[length++] = *p++;
            continue;
        }
        char32_t cp = 0;
        const int used = DecodeUtf8Sequence(p, end, cp);
        if (used == 0) {
            // Only one byte is consumed, so the bytes after it are decoded again from the start.
            // For example, 0xFF becomes U+DCFF.
            buffer[length++] = static_cast<char16_t>(0xDC00 + *p++);
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            buffer[length++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            buffer[length++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            p += used;
        } else {
            buffer[length++] = static_cast<char16_t>(cp);
            p += used;
        }
    }
    // Shrinks the buffer to the units actually written.
    out.Truncate(length);
    return out;
}
