#pragma once
// Text files, and byte blocks already in memory, read into UTF-16 text in a
// named or a detected encoding; text written in any encoding with or without
// a byte-order mark; lines of a text counted. Encodings are EncodingNames
// (core/TextEncodings.h); an empty encoding argument asks for detection.
// No state; any thread.

#include "base/BoxedValues.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/CodePage.h"
#include "base/FileSystem.h"

#include <cstdint>
#include <string_view>

// Detection, in order: a byte-order mark (EF BB BF "UTF-8", FF FE "UTF-16",
// FE FF "UTF-16BE"); a zero second byte "UTF-16", a zero first byte
// "UTF-16BE"; for web pages the charset of a meta tag (a GBK or GB2312 claim
// on bytes that look like UTF-8 gives "UTF-8"); bytes that look like UTF-8;
// the default when not empty; the system encoding name; "GBK". Never empty.
// `markLength` (may be nullptr) is written only when a mark is found.
CWString DetectEncoding(const CMemBlock& bytes, bool webPage, rg_ZhengShuLei* markLength, const CWString& defaultName);
CWString DetectEncoding(std::string_view bytes, bool webPage, int* markLength, const CWString& defaultName);

// Not pure ASCII, and more valid UTF-8 sequences than stray bytes: 2- and
// 3-byte ones, and 4-byte ones of plane 1 (emoji) or whose second byte is
// below A1, where no GB2312 character's is. One pass over every byte; an
// empty block gives false.
bool LooksLikeUtf8(const CMemBlock& bytes);
bool LooksLikeUtf8(std::string_view bytes);

// The charset named by the first meta tag of an HTML text that names one
// (charset="x", charset='x', or charset=x up to the next double quote), as
// written; empty when none does.
CWString FindHtmlCharset(const CWString& text);

enum class TextFileStatus {
    Ok,
    ReadFailed,      // the file could not be read; the text is empty
    UnknownEncoding, // the named charset is unknown; the text is empty
    TooLarge,        // the text cannot be held in memory; the text is empty
};

// Decodes `bytes` (or, when `path` is not empty, the file's bytes, which then
// replace them) into UTF-16LE code units without a byte-order mark. An empty
// `encoding` receives the detected name; a given one comes back normalised
// ("UTF8" -> "UTF-8", "ANSI" -> the default or the system encoding name).
// A default of "系统默认" or "默认" means none. `hasMark` and `rawBytes` are
// optional (nullptr or a null object); `rawBytes` gets the file's bytes.
// Bad bytes decode to U+FFFD, so only an unreadable file, an unknown charset
// or a text too large to hold gives an empty text with real content behind
// it: the result says which. Too large never ends the process.
TextFileStatus DecodeTextFileBytes(CMemBlock& bytes, const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark,
                                   CMemBlock* rawBytes, const CWString& defaultName);

// The file's whole text by DecodeTextFileBytes, zero code units included.
// `status` (optional) tells an unreadable file from an empty one;
// `undecoded` (optional) gets how many places of the file could not be read
// in the encoding (each a U+FFFD in the text, or the odd last byte of UTF-16),
// so a caller can tell the text from the file's bytes before writing it back.
// `readFailure` (optional) gets why a ReadFailed file could not be read.
CWString ReadTextFile(const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark, const CWString& defaultName,
                      TextFileStatus* status = nullptr, std::int64_t* undecoded = nullptr,
                      FileResult* readFailure = nullptr);
// ReadTextFile of a file opened once (WholeFileBytes::OpenNamed): the text is the
// bytes of the file `read` names, whatever the name did meanwhile, and
// `nameHeld` says whether the name came to that file.
CWString ReadNamedTextFile(const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark,
                           const CWString& defaultName, NamedFile& read, bool& nameHeld,
                           TextFileStatus* status = nullptr, std::int64_t* undecoded = nullptr,
                           FileResult* readFailure = nullptr);

// The text of at most the first `maxBytes` bytes of the file, decoded in the
// encoding ReadTextFile would detect for the whole file (the detection reads
// it all, a stretch at a time, keeping none of it). `complete` tells whether
// that was the whole file; when not, the last few characters decoded are
// left off, so the text is always the start of the file's whole text.
CWString ReadTextFileStart(const CWString& path, std::size_t maxBytes, CWString& encoding, bool& complete,
                           TextFileStatus* status = nullptr);

// Writes the whole text, zero code units included, in `encoding` (normalised in
// place; an empty one counts as "ANSI"), after the encoding's byte-order mark
// when `withMark` is set (names without a mark get none). The file is
// replaced all at once; on any failure, an unknown charset included, the old
// file stays as it was and the result is false.
bool WriteTextFile(const CWString& text, const CWString& path, CWString& encoding, bool withMark,
                   const CWString& defaultName);
// The same, saying why it failed (an unknown charset: Failed with EINVAL).
// With `newFileOnly` nothing at the name is ever replaced (AlreadyExists).
FileResult WriteTextFileWithResult(const CWString& text, const CWString& path, CWString& encoding, bool withMark,
                                   const CWString& defaultName, bool newFileOnly);

// The bytes WriteTextFile writes for the text: the mark (when `withMark` and
// the encoding has one), then the text in `encoding`, normalised in place.
// `losses` (optional) learns which characters the encoding cannot hold: they
// are written "?". Fails (EINVAL) for an unknown charset.
FileResult EncodeTextFileBytes(const CWString& text, CWString& encoding, bool withMark, const CWString& defaultName,
                               CMemBlock& bytes, EncodeLosses* losses);
// Whether a file of these bytes reads back, its encoding detected as the
// notepad detects it (no default), as exactly `text`.
bool ReadsBackAs(const CMemBlock& bytes, const CWString& text);

// The number of bytes WriteTextFile writes for the text with these
// arguments, mark included; -1 for an unknown charset.
std::int64_t EncodedTextSize(const CWString& text, const CWString& encoding, bool withMark,
                             const CWString& defaultName);
// The same for the text that well-formed UTF-8 `utf8` holds, with no mark,
// where a table of each character's size counts it (GBK); -1 elsewhere.
std::int64_t EncodedUtf8TextSize(std::string_view utf8, const CWString& encoding, const CWString& defaultName);
// Whether the encoding writes every character on its own, so a text's
// encoded size is the sum of its pieces' sizes: UTF-8, UTF-16 and the
// double-byte code pages (GBK), not those with shift states (ISO-2022).
bool EncodesPieceByPiece(const CWString& encoding, const CWString& defaultName);

// Lines of the text by its separator: "\r\n" when it holds one, else "\n",
// else "\r"; 0 for an empty text, a trailing separator counts a last empty
// line. `stripMarkup` first removes tags (script, head, style and object with
// their content); `nonBlankOnly` then drops blank lines. Both change `text`.
int CountTextLines(CWString& text, bool nonBlankOnly, bool stripMarkup);
