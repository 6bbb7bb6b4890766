#pragma once
// Whole-file reads and atomic writes for the settings file and the per-key
// value files, behind one replaceable pair of functions so that tests can
// make a read or a write fail (root ignores file permissions).

#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace settings_detail {

enum class ReadStatus {
    Ok,
    Missing,    // nothing at the path
    Unreadable, // something is there, but its bytes could not be read
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
    FileResult why; // with Unreadable: the reason
};

// No settings text comes near this; a larger file is refused unread rather
// than held in memory twice over ("文件太大").
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

struct FileIo {
    std::function<ReadResult(const CWString& path)> read;
    std::function<FileResult(const CWString& path, std::string_view bytes)> write;
};

// All bytes of a file (links followed), at most kMaxFileBytes; never throws.
ReadResult ReadWholeFile(const CWString& path);
// Creates the file's folder when it is missing, then writes atomically.
FileResult WriteWholeFile(const CWString& path, std::string_view bytes);

// The functions in use; by default the two above.
const FileIo& CurrentFileIo();
// Test seam: an empty member falls back to the default function.
void SetFileIoForTests(FileIo io);

// The code units of a text as UTF-16LE bytes (the host is little-endian).
std::string_view Utf16Bytes(std::u16string_view text) noexcept;
// UTF-16LE bytes to text, ending at the first zero unit; an odd last byte is
// a unit whose high byte is 0.
CWString TextFromUtf16Bytes(std::string_view bytes);

// A settings file's bytes as its whole text. The form the program writes (FF
// FE, then UTF-16LE) is read as such; any other file in the encoding that
// DetectEncoding names, so one a text editor saved as UTF-8, with or without
// its mark, reads too; without a mark, bytes that are wholly valid UTF-8 read
// as UTF-8 even where the detection names another encoding. A file that does
// not read wholly (a NUL, bytes that are no text in its encoding) gives no
// text and the reason: a part of it read as the whole would be saved over the
// rest.
struct DecodedFile {
    CWString text;
    CWString failure; // empty when the text is the whole file
    // The form it was read in, for writing it back the same way: the
    // normalised encoding name ("UTF-16LE" for the program's own) and the
    // byte-order mark it began with (empty when none).
    CWString encoding;
    std::string mark;
};
DecodedFile DecodeSettingsFile(std::string_view bytes);

// The file form the program writes its settings file in: FF FE, UTF-16LE.
inline constexpr char16_t kProgramEncoding[] = u"UTF-16LE";
inline constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// A text as the bytes of a file in the given encoding after the given mark;
// false when the encoding cannot hold it (what it gives does not read back as
// the same text), so that the caller writes it in a form that can.
bool EncodeWhole(std::u16string_view text, const CWString& encoding, std::string_view mark, std::string& bytes);

// Whether a value of the settings file reads back whole (no NUL, no CR LF,
// no lone surrogate but the file-name escapes U+DC80..U+DCFF), and the form
// of one that does not: cut at its first NUL (where a profile string ends) or
// CR LF, with U+FFFD for each other lone surrogate. A value pasted with such
// units would otherwise make the program refuse its own file at every start,
// or write lines of its own into the file.
bool IsStorableText(std::u16string_view text) noexcept;
CWString StorableText(std::u16string_view text);

} // namespace settings_detail
