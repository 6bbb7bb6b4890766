#pragma once
// The settings file: loads a settings set from a UTF-16LE text file, writes
// it back only when its text changed (judged by SHA-1), and gives typed
// access (texts, integers, logical values) to the section named by
// CurrentSection. A text value may instead live in a file of its own, the
// per-key value file "ini/[section]key" beside the settings file.
//
// File form of a new file: FF FE, then one "[name]" line per section that
// holds keys and one "key=value" line per key, each ended by CR LF, sections
// and keys in unsigned code-unit order. A file that is there is written back
// over its own lines: what the program does not use (comments, blank lines,
// lines it cannot parse) stays as it was, in its encoding and with its line
// ends; new keys go at the end of their section, new sections at the end.
// The file is replaced atomically. A file in another encoding (one a text
// editor saved as UTF-8) reads too; a file that does not read wholly gives
// the defaults and is never saved over.

#include "core/rg_QiaolunNeiCunPeiZhiJiLei.h"

#include "base/CWString.h"
#include "base/FileSystem.h"
#include "base/Tables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace settings_detail {
class SettingsLayout;
}

class rg_QiaolunPeiZhiLei : public rg_QiaolunNeiCunPeiZhiJiLei {
    RG_OBJECT(rg_QiaolunPeiZhiLei, rg_QiaolunNeiCunPeiZhiJiLei, u"rg_tarsk_app::rg_QiaolunPeiZhiLei")

public:
    // The file at the path is read the same way in every mode: UTF-16LE
    // after the mark FF FE, else in its detected encoding, and only whole.
    enum LoadMode : std::int32_t {
        LoadUtf16 = 0,
        LoadDetect = 1,
        LoadWithFallback = 2, // a missing file reads ProductName + ".ini" instead
    };

    // Replaces the set with the file's settings; a missing or unreadable file
    // gives an empty set. Always 1.
    std::int32_t Load(const CWString& path, std::int32_t mode);
    // Why the last Load read no settings from a file that is there (too
    // large, no permission, out of memory, a NUL or bytes that are no text,
    // ...), and that file's path; Ok when it read the file or there was none.
    // The file is not saved over.
    FileResult LoadFailure() const { return m_loadFailure; }
    // The same said in words; empty when Ok.
    CWString LoadFailureReason() const;
    const CWString& LoadFailurePath() const { return m_loadFailurePath; }
    // Merges the sections and keys of a settings text into the set. Section
    // names and keys are read without the blanks around them.
    void Parse(const CWString& text);
    // The settings text of the set in the program's own form.
    void ToText(CWString& out) const;
    // The text Save writes: the file's own lines with the set's values, or
    // ToText when there is no file yet.
    CWString FileText() const;
    // Writes the file when its text differs from the one last loaded or
    // saved; an empty path means FilePath. True when written or unchanged.
    bool Save(const CWString& path = {});
    // Save with the reason of a failure.
    FileResult SaveWithResult(const CWString& path = {});

    // Typed access to CurrentSection. Text values store CR LF as U+001E.
    void GetText(CWString& out, const CWString& key, const CWString& defaultValue, bool ownFile);
    CWString GetText(const CWString& key, const CWString& defaultValue = {}, bool ownFile = false);
    std::int32_t SetText(const CWString& key, const CWString& value, bool ownFile);
    std::int32_t GetInt(const CWString& key, std::int32_t defaultValue) const;
    std::int32_t SetInt(const CWString& key, std::int32_t value);
    bool GetBool(const CWString& key, bool defaultValue) const;
    std::int32_t SetBool(const CWString& key, bool value);

    // Per-key value files: UTF-16LE without byte-order mark (with the
    // UTF-16LE mark where the bytes would read as other text), written only
    // when the text changed or the file no longer holds it (removed or
    // changed by someone else), and never over one that was read only in
    // part (unreadable, a NUL before its end, or bytes no encoding reads
    // cleanly). One written by hand (a byte-order mark, UTF-8, the system
    // code page) is read in its encoding (detail/ValueFileText.h) and
    // written back in it while that holds the text. Sections or keys that
    // would make the name a path (holding "/" or NUL, or too long) are
    // refused: reads give the default, writes fail.
    void GetOwnFileText(CWString& out, const CWString& key, const CWString& defaultValue);
    // 1 when written or unchanged, 0 when the write failed or was refused.
    std::int32_t SetOwnFileText(const CWString& key, const CWString& value);
    // The file name of a key of CurrentSection (empty when refused) and its full path.
    CWString OwnFileName(const CWString& key) const;
    CWString OwnFilePath(const CWString& name) const;

    void CopyFrom(const rg_QiaolunPeiZhiLei& other);
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    CWString CurrentSection;
    std::int32_t SpareNumber = 0; // kept for the object layout; unused
    // Own-file name -> BlockHash of the content last read or written.
    rg_WenBenDaoZhengShuHaXiBiao OwnFileHashes;

private:
    void LoadFile(const CWString& path, std::int32_t mode);
    // The own file is there and reads as the stored text (or is missing
    // still, as when its default was shown).
    bool OwnFileHolds(const CWString& name, const CWString& stored) const;

    // Own-file name -> SHA-1 of that content: the hash above is too weak to
    // tell whether a value changed.
    rg_WenBenDaoWenBenHaXiBiao m_ownFileDigests;
    // Own files that were missing when read: their default was shown.
    rg_WenBenDaoZhengShuHaXiBiao m_ownFilesShownAsDefault;
    // Own files read only in part: not written while they are there.
    rg_WenBenDaoZhengShuHaXiBiao m_keptOwnFiles;
    // Own files read in another form than the program's: how to write them.
    struct FileForm {
        CWString encoding;
        std::string mark;
        // Its lines end in LF alone (a value file written by hand): a
        // change, whose lines come in CR LF, keeps them so.
        bool lfLineEnds = false;
    };
    std::unordered_map<std::u16string, FileForm> m_ownFileForms;
    // The settings file's lines as last read or written (none before the
    // first), and the form to write it in.
    std::shared_ptr<const settings_detail::SettingsLayout> m_layout;
    FileForm m_fileForm;
    // A file that existed at Load but could not be read: never replaced by
    // what little this set holds while it is still there.
    CWString m_unreadablePath;
    FileResult m_loadFailure;
    CWString m_loadFailureReason; // when the file's bytes are what failed
    CWString m_loadFailurePath;
};

// The 31-bit hash of a byte block: h = n, then h = h * 5 + w for each
// little-endian 32-bit word and h = h * 5 + b for each remaining byte,
// modulo 2^32, top bit cleared; 0 for no bytes.
std::int32_t BlockHash(const void* data, std::size_t size);
