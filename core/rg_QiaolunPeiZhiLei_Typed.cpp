// Typed access to the current section and the per-key value files.

#include "core/rg_QiaolunPeiZhiLei.h"

#include "core/detail/SettingsFileIo.h"
#include "core/detail/ValueFileText.h"

#include "base/Digest.h"
#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/NumberText.h"
#include "text/PathText.h"
#include "text/TextServices.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

using namespace settings_detail;

namespace {

constexpr char16_t kTrue[] = u"真";
constexpr char16_t kFalse[] = u"假";
constexpr char16_t kLineBreak[] = u"\r\n";
// The settings file whose own files carry no name prefix.
constexpr char16_t kStandardMainName[] = u"软件配置";

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

} // namespace

std::int32_t BlockHash(const void* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    auto h = static_cast<std::uint32_t>(size);
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        const std::uint32_t word = bytes[i] | (std::uint32_t(bytes[i + 1]) << 8) | (std::uint32_t(bytes[i + 2]) << 16) |
                                   (std::uint32_t(bytes[i + 3]) << 24);
        h = h * 5 + word;
    }
    for (; i < size; ++i) {
        h = h * 5 + bytes[i];
    }
    return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

void rg_QiaolunPeiZhiLei::GetText(CWString& out, const CWString& key, const CWString& defaultValue, bool ownFile) {
    if (ownFile) {
        GetOwnFileText(out, key, defaultValue);
        return;
    }
    GetValueInto(out, CurrentSection, key, defaultValue);
    out.Replace(LineBreakMarkText().View(), kLineBreak);
}

CWString rg_QiaolunPeiZhiLei::GetText(const CWString& key, const CWString& defaultValue, bool ownFile) {
    CWString out;
    GetText(out, key, defaultValue, ownFile);
    return out;
}

std::int32_t rg_QiaolunPeiZhiLei::SetText(const CWString& key, const CWString& value, bool ownFile) {
    if (ownFile) {
        return SetOwnFileText(key, value);
    }
    SetValue(CurrentSection, key, ReplaceText(value, CWString::Const(kLineBreak), LineBreakMarkText(), 0, -1));
    return 1;
}

std::int32_t rg_QiaolunPeiZhiLei::GetInt(const CWString& key, std::int32_t defaultValue) const {
    return TextToInt(GetValue(CurrentSection, key, IntToText(defaultValue)).View());
}

std::int32_t rg_QiaolunPeiZhiLei::SetInt(const CWString& key, std::int32_t value) {
    SetValue(CurrentSection, key, IntToText(value));
    return 1;
}

bool rg_QiaolunPeiZhiLei::GetBool(const CWString& key, bool defaultValue) const {
    return GetValue(CurrentSection, key, CWString::Const(defaultValue ? kTrue : kFalse)) == kTrue;
}

std::int32_t rg_QiaolunPeiZhiLei::SetBool(const CWString& key, bool value) {
    SetValue(CurrentSection, key, CWString::Const(value ? kTrue : kFalse));
    return 1;
}

CWString rg_QiaolunPeiZhiLei::OwnFileName(const CWString& key) const {
    CWString name;
    const CWString mainName = GetMainName(FilePath);
    if (mainName != kStandardMainName) {
        name = mainName;
    }
    name.Append(u'[').Append(CurrentSection.View()).Append(u']').Append(key.View());
    // Names that would reach outside "ini/" (or that no file system takes) are refused.
    if (!IsValidNewName(name.View())) {
        return {};
    }
    return name;
}

CWString rg_QiaolunPeiZhiLei::OwnFilePath(const CWString& name) const {
    // The folder of the settings file with its "/" (just "/" for a file in the
    // root). A store that has no file yet keeps them in the program folder, never
    // in whatever the working folder happens to be.
    const int cut = FilePath.ReverseFind(u'/');
    if (cut < 0) {
        CWString folder = GetProgramFolder();
        if (!folder.EndsWith(u"/")) {
            folder += u'/';
        }
        return folder + u"ini/" + name;
    }
    return FilePath.Left(cut + 1) + u"ini/" + name;
}

void rg_QiaolunPeiZhiLei::GetOwnFileText(CWString& out, const CWString& key, const CWString& defaultValue) {
    const CWString name = OwnFileName(key);
    if (name.IsEmpty()) {
        out = defaultValue;
        return;
    }
    const ReadResult file = CurrentFileIo().read(ApplyLongPathPrefix(OwnFilePath(name)));
    std::u16string formKey(name.View());
    m_ownFileForms.erase(formKey);
    m_ownFilesShownAsDefault.Remove(name.View());
    if (file.status == ReadStatus::Ok) {
        ValueFileText read = ReadValueFileBytes(file.bytes);
        if (read.decoded) {
            out = std::move(read.text);
            const std::string_view shown = Utf16Bytes(out.View());
            m_keptOwnFiles.Remove(name.View());
            OwnFileHashes.Set(name.View(), BlockHash(shown.data(), shown.size()));
            m_ownFileDigests.Set(name.View(), Sha1Hex(shown));
            if (read.form.encoding != kProgramEncoding || !read.form.mark.empty()) {
                const bool lfLineEnds =
                    read.form.encoding != kProgramEncoding && out.Contains(u"\n") && !out.Contains(u"\r\n");
                m_ownFileForms[std::move(formKey)] = {std::move(read.form.encoding), std::move(read.form.mark),
                                                      lfLineEnds};
            }
            return;
        }
    }
    std::string_view shown;
    if (file.status == ReadStatus::Ok) {
        shown = file.bytes;
    }
    // A file that is there but gives only a part of itself (unreadable, or
    // a NUL before its end) is never written over by that part.
    bool whole = file.status != ReadStatus::Unreadable;
    if (shown.empty() && !defaultValue.IsEmpty() && file.status == ReadStatus::Missing) {
        out = defaultValue;
        shown = Utf16Bytes(defaultValue.View());
        m_ownFilesShownAsDefault.Set(name.View(), 1);
    } else {
        ValueFileText read = ReadValueFileBytes(shown);
        out = std::move(read.text);
        whole = whole && read.whole;
    }
    if (whole) {
        m_keptOwnFiles.Remove(name.View());
    } else {
        m_keptOwnFiles.Set(name.View(), 1);
    }
    OwnFileHashes.Set(name.View(), BlockHash(shown.data(), shown.size()));
    m_ownFileDigests.Set(name.View(), Sha1Hex(shown));
}

std::int32_t rg_QiaolunPeiZhiLei::SetOwnFileText(const CWString& key, const CWString& value) {
    const CWString name = OwnFileName(key);
    if (name.IsEmpty()) {
        return 0;
    }
    if (m_keptOwnFiles.Contains(name.View())) {
        if (PathExists(OwnFilePath(name))) {
            return 0;
        }
        m_keptOwnFiles.Remove(name.View());
    }
    // The value ends at a NUL (a pasted one): a file holding it would read
    // only in part, and so be kept from every later write.
    const int nul = value.Find(u'\0');
    const CWString given = nul < 0 ? value : value.Left(nul);
    const std::u16string formKey(name.View());
    const auto form = m_ownFileForms.find(formKey);
    // A file kept in its own form keeps its line ends too: the input box
    // hands every line back ending in CR LF.
    CWString stored = given;
    if (form != m_ownFileForms.end() && form->second.lfLineEnds) {
        stored.Replace(u"\r\n", u"\n");
    }
    std::string_view content = Utf16Bytes(stored.View());
    CWString digest = Sha1Hex(content);
    const CWString* known = m_ownFileDigests.Find(name.View());
    // An empty value is always written, so that its file exists afterwards.
    if (!stored.IsEmpty() && !digest.IsEmpty() && known && *known == digest && OwnFileHolds(name, stored)) {
        return 1;
    }
    // In the form the file was read in while that holds the text and reads
    // back as it (UTF-8 without a mark that would be read as the program's
    // UTF-16LE takes the UTF-8 mark); else in the program's form, which holds
    // every text.
    std::string bytes;
    bool ownForm = false;
    std::string_view newMark;
    if (form != m_ownFileForms.end()) {
        const auto readsBack = [&](const CWString& encoding, std::string_view mark) {
            if (!EncodeWhole(stored.View(), encoding, mark, bytes)) {
                return false;
            }
            const ValueFileText read = ReadValueFileBytes(bytes);
            return read.whole && read.text == stored;
        };
        ownForm = readsBack(form->second.encoding, form->second.mark);
        if (!ownForm && form->second.encoding == u"UTF-8" && form->second.mark.empty()) {
            ownForm = readsBack(form->second.encoding, kUtf8Mark);
            newMark = kUtf8Mark;
        }
    }
    if (!ownForm) {
        // The program's form holds the value as it was given.
        if (stored.View() != given.View()) {
            content = Utf16Bytes(given.View());
            digest = Sha1Hex(content);
        }
        // A text whose units would read as a mark, or as text in another
        // encoding, takes the UTF-16LE mark in front.
        bytes = ProgramValueFileBytes(given.View());
    }
    if (!CurrentFileIo().write(ApplyLongPathPrefix(OwnFilePath(name)), bytes).Ok()) {
        // The old file is untouched, and so is what we remember of it.
        return 0;
    }
    if (!ownForm) {
        m_ownFileForms.erase(formKey);
    } else if (!newMark.empty()) {
        form->second.mark = newMark;
    }
    OwnFileHashes.Set(name.View(), BlockHash(content.data(), content.size()));
    m_ownFileDigests.Set(name.View(), std::move(digest));
    m_ownFilesShownAsDefault.Remove(name.View());
    return 1;
}

bool rg_QiaolunPeiZhiLei::OwnFileHolds(const CWString& name, const CWString& stored) const {
    // Another program or the user may have removed or changed the file
    // since it was last read or written; only a default shown for a missing
    // file is held by no file.
    const ReadResult file = CurrentFileIo().read(ApplyLongPathPrefix(OwnFilePath(name)));
    if (file.status == ReadStatus::Missing) {
        return m_ownFilesShownAsDefault.Contains(name.View());
    }
    if (file.status != ReadStatus::Ok) {
        return false;
    }
    const ValueFileText read = ReadValueFileBytes(file.bytes);
    return read.whole && read.text == stored;
}
