#include "core/detail/SettingsFileIo.h"

#include "core/TextEncodings.h"
#include "core/TextFiles.h"

#include "base/FileNameCodec.h"
#include "text/PathText.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "settings bytes are written straight from UTF-16 memory");

namespace settings_detail {

namespace {

FileIo& Installed() {
    static FileIo io{&ReadWholeFile, &WriteWholeFile};
    return io;
}

// Every code unit of UTF-16LE bytes, zeros included; an odd last byte is a
// unit whose high byte is 0.
CWString AllUtf16Units(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Text lengths are 32-bit; no settings text comes near this.
    constexpr std::size_t kMaxBytes = std::size_t(1) << 30;
    if (bytes.size() > kMaxBytes) {
        bytes = bytes.substr(0, kMaxBytes);
    }
    const int units = static_cast<int>((bytes.size() + 1) / 2);
    CWString text;
    char16_t* out = text.SetLength(units);
    std::memcpy(out, bytes.data(), bytes.size());
    return text;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A lone U+DC80..U+DCFF is a byte of a file name that is no UTF-8 (the
// surrogate escape): the program writes such paths itself.
bool IsEscapedNameByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// The first unit that does not read back: a NUL, a surrogate without its
// pair (but the escapes), and with `lineEnds` the CR of a CR LF (the file's
// own line end; a lone CR or LF reads back); npos when none.
std::size_t FirstUnstorable(std::u16string_view text, bool lineEnds) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == 0 || (lineEnds && unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            return i;
        }
        if (IsHighSurrogate(unit)) {
            if (i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                ++i;
                continue;
            }
            return i;
        }
        if (IsLowSurrogate(unit) && !IsEscapedNameByte(unit)) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

// Why a decoded text is not the whole file: empty when it is.
CWString WhyNotWhole(std::u16string_view text, std::int64_t undecoded, const CWString& encoding) {
    const std::size_t at = undecoded != 0 ? 0 : FirstUnstorable(text, false);
    if (at == std::u16string_view::npos) {
        return {};
    }
    if (undecoded == 0 && text[at] == 0) {
        return CWString(u"文件中有空字符");
    }
    return u"文件中有不是 " + encoding + u" 编码的字节";
}

// Valid UTF-8 from the first byte to the last, a character cut at the end
// or a byte no character has (an overlong form, a surrogate) not.
bool IsWhollyUtf8(std::string_view bytes) {
    return CWString::FromUtf8(bytes).ToUtf8() == bytes;
}

} // namespace

bool IsStorableText(std::u16string_view text) noexcept {
    return FirstUnstorable(text, true) == std::u16string_view::npos;
}

CWString StorableText(std::u16string_view text) {
    CWString out;
    for (;;) {
        const std::size_t at = FirstUnstorable(text, true);
        out.Append(text.substr(0, at));
        if (at == std::u16string_view::npos || text[at] == 0 || text[at] == u'\r') {
            return out;
        }
        out.Append(u'\uFFFD');
        text.remove_prefix(at + 1);
    }
}

DecodedFile DecodeSettingsFile(std::string_view bytes) {
    DecodedFile file;
    if (bytes.empty()) {
        return file;
    }
    int markLength = 0;
    CWString encoding = DetectEncoding(bytes, false, &markLength, CWString());
    // Bytes in none of the program's forms that are wholly valid UTF-8 were
    // saved as UTF-8, whatever the detection's count makes of them: it takes
    // every character beyond U+FFFF (4 bytes) for four stray bytes.
    if (markLength == 0 && encoding != u"UTF-8" && encoding != u"UTF-16" && encoding != u"UTF-16BE" &&
        IsWhollyUtf8(bytes)) {
        encoding = CWString::Const(u"UTF-8");
    }
    const std::string_view body = bytes.substr(static_cast<std::size_t>(markLength));
    file.mark = std::string(bytes.substr(0, static_cast<std::size_t>(markLength)));
    std::int64_t undecoded = 0;
    if (encoding == u"UTF-16") {
        // As the program writes it; an odd last byte keeps its place as a unit.
        encoding = CWString::Const(kProgramEncoding);
        file.text = AllUtf16Units(body);
    } else {
        const CWString systemName = SystemEncodingName();
        text_encoding_detail::NormaliseEncodingName(encoding, CWString(), systemName);
        if (!text_encoding_detail::DecodeBytes(body, encoding, systemName, file.text)) {
            file.text.Empty();
            file.failure = u"不认识的编码 " + encoding;
            return file;
        }
        undecoded = text_encoding_detail::CountUndecoded(body, encoding, systemName, file.text.View());
    }
    file.failure = WhyNotWhole(file.text.View(), undecoded, encoding);
    if (!file.failure.IsEmpty()) {
        file.text.Empty();
    }
    // ASCII alone reads the same in every 8-bit encoding: UTF-8, which holds
    // every text a change may bring, is the one to write it back in.
    if (file.failure.IsEmpty() && !encoding.StartsWith(u"UTF-16") &&
        std::all_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        encoding = CWString::Const(u"UTF-8");
    }
    file.encoding = std::move(encoding);
    return file;
}

bool EncodeWhole(std::u16string_view text, const CWString& encoding, std::string_view mark, std::string& bytes) {
    bytes.assign(mark);
    if (encoding == kProgramEncoding) {
        // Every code unit, lone surrogates included, as the program reads it.
        bytes.append(Utf16Bytes(text));
        return true;
    }
    const CWString systemName = SystemEncodingName();
    CMemBlock encoded;
    CWString readBack;
    if (!text_encoding_detail::EncodeBytes(text, encoding, systemName, encoded) ||
        !text_encoding_detail::DecodeBytes(encoded.View(), encoding, systemName, readBack) || readBack.View() != text) {
        bytes.clear();
        return false;
    }
    bytes.append(encoded.View());
    return true;
}

ReadResult ReadWholeFile(const CWString& path) {
    ReadResult result;
    const std::string native = PathToNative(path.View());
    if (native.empty() || native.find('\0') != std::string::npos) {
        return result;
    }
    int fd = -1;
    do {
        // O_NONBLOCK: a FIFO planted under a value file's name must not block; it is
        // refused below as not a regular file.
        fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        result.status = error == ENOENT || error == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.why = FileResult::FromErrno(error);
        return result;
    }
    result.status = ReadStatus::Unreadable;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        result.why = FileResult::FromErrno(errno);
    } else if (S_ISDIR(st.st_mode)) {
        result.why = {FileStatus::IsAFolder, EISDIR};
    } else if (!S_ISREG(st.st_mode)) {
        result.why = {FileStatus::NotAFile, EINVAL};
    } else if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
        result.why = {FileStatus::Failed, EFBIG};
    } else {
        try {
            result.bytes.reserve(static_cast<std::size_t>(st.st_size));
            char chunk[65536];
            for (;;) {
                const ssize_t got = read(fd, chunk, sizeof chunk);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    result.why = FileResult::FromErrno(errno);
                    result.bytes.clear();
                    break;
                }
                if (got == 0) {
                    result.status = ReadStatus::Ok;
                    break;
                }
                // A file that grows while read is held to the same bound.
                if (result.bytes.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
                    result.why = {FileStatus::Failed, EFBIG};
                    result.bytes.clear();
                    break;
                }
                result.bytes.append(chunk, static_cast<std::size_t>(got));
            }
        } catch (const std::bad_alloc&) {
            result.status = ReadStatus::Unreadable;
            result.why = {FileStatus::Failed, ENOMEM};
            std::string().swap(result.bytes);
        }
    }
    close(fd);
    return result;
}

FileResult WriteWholeFile(const CWString& path, std::string_view bytes) {
    const CWString folder = GetParentPath(path);
    if (!folder.IsEmpty() && !PathIsFolder(folder)) {
        // A failure shows up in the write that follows.
        CreateFolderWithParents(folder);
    }
    return WriteFileAtomically(path, bytes);
}

const FileIo& CurrentFileIo() {
    return Installed();
}

void SetFileIoForTests(FileIo io) {
    if (!io.read) {
        io.read = &ReadWholeFile;
    }
    if (!io.write) {
        io.write = &WriteWholeFile;
    }
    Installed() = std::move(io);
}

std::string_view Utf16Bytes(std::u16string_view text) noexcept {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

CWString TextFromUtf16Bytes(std::string_view bytes) {
    CWString text = AllUtf16Units(bytes);
    const int units = text.GetLength();
    const char16_t* in = text.GetText();
    int length = 0;
    while (length < units && in[length] != 0) {
        ++length;
    }
    text.Truncate(length);
    return text;
}

} // namespace settings_detail
