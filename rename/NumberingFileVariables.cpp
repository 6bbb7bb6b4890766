#include "rename/NumberingFileVariables.h"

#include "base/CMemBlock.h"
#include "base/FileContent.h"
#include "base/FileSystem.h"
#include "base/LargeMemory.h"
#include "base/NumberText.h"
#include "core/FileHelpers.h"
#include "core/TextFiles.h"
#include "rename/ListedFileRead.h"
#include "text/Digests.h"
#include "text/HtmlText.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

constexpr std::u16string_view kVariableTexts[kTemplateVariableCount] = {
    u"[文件名]",   u"[文件夹名]",   u"[父文件夹名]", u"[根文件夹名]",   u"[扩展名]",     u"[md5]",
    u"[sha1]",     u"[sha256]",     u"[字数]",       u"[非空字数]",     u"[非HTML字数]", u"[行数]",
    u"[非空行数]", u"[非HTML行数]", u"[文件大小]",   u"[文件大小描述]",
};

// The row's file, read and decoded on first need only, through the folder
// and entry that were listed (see ListedFileRead).
class RowFile {
public:
    RowFile(const CWString& folder, const CWString& name, ListedEntryLook& entries)
        : m_folder(folder), m_name(name), m_path(folder + name), m_entries(entries) {}

    const CMemBlock& Bytes() {
        if (m_bytes.IsEmpty()) {
            const CWString* path = ReadPath();
            if (path == nullptr) {
                return m_bytes;
            }
            // A missing or unreadable file leaves the bytes empty; an empty file is read.
            const FileResult read = ReadFileBytes(*path, m_bytes);
            if (!read.Ok()) {
                // No room for a read means no memory for it, not a full disk.
                Fail(read.status == FileStatus::NoSpace ? FileResult{FileStatus::Failed, EFBIG} : read);
            }
        }
        return m_bytes;
    }
    // False once a content variable met a file it could not read.
    bool Readable() const noexcept { return m_problem.Ok(); }
    // Why, when it could not.
    CWString Problem() const { return Readable() ? CWString() : FileFailureReason(m_problem); }

    // Decoded from the file itself: the digests, lower bits, are done with
    // its bytes by now, and a copy of them would double what the text needs.
    const CWString& Text() {
        if (!m_text) {
            m_bytes.Free();
            const CWString* path = ReadPath();
            if (path == nullptr) {
                m_text.emplace();
                return *m_text;
            }
            CWString encoding;
            TextFileStatus status = TextFileStatus::Ok;
            m_text.emplace(ReadTextFile(*path, encoding, nullptr, CWString(), &status));
            if (status == TextFileStatus::TooLarge) {
                Fail({FileStatus::Failed, EFBIG});
            } else if (status != TextFileStatus::Ok) {
                FileStretches opened; // for the reason
                const FileResult result = opened.Open(*path);
                Fail(result.Ok() ? FileResult{FileStatus::Failed, EIO} : result);
            }
        }
        return *m_text;
    }

    std::int64_t Size() {
        if (!m_size) {
            // A look at the entry only: no content, and the folder held over the run's rows.
            std::int64_t size = -1;
            FileTimes times{};
            m_entries.Look(m_folder, m_name, size, times);
            m_size = size;
        }
        return *m_size;
    }

    const CWString& Path() const noexcept { return m_path; }

private:
    // The path to read the file by, opened on first need; null (and the row
    // failed with why) when the folder or entry may not be read.
    const CWString* ReadPath() {
        if (!m_read) {
            m_read.emplace(m_folder, m_name);
        }
        if (!m_read->Result().Ok()) {
            Fail(m_read->Result());
            return nullptr;
        }
        return &m_read->Path();
    }

    void Fail(const FileResult& result) {
        if (m_problem.Ok()) {
            m_problem = result;
        }
    }

    const CWString& m_folder;
    const CWString& m_name;
    CWString m_path;
    ListedEntryLook& m_entries;
    std::optional<ListedFileRead> m_read;
    CMemBlock m_bytes;
    FileResult m_problem;
    std::optional<CWString> m_text;
    std::optional<std::int64_t> m_size;
};

CWString CountText(std::int64_t count) {
    return Int64ToText(count);
}

std::int64_t CountNonBlankUnits(const CWString& text) {
    const std::u16string_view units = text.View();
    return std::count_if(units.begin(), units.end(), [](char16_t c) { return c > 0x20 && c != 0x3000; });
}

// A copy of the text for a count that changes it, with the room the count's
// work needs asked for first (the text may be a whole large file's).
CWString TextToCount(RowFile& file, std::size_t bytesPerUnit) {
    const CWString& text = file.Text();
    RequireWorkingSet(WorkingSetBytes(static_cast<std::size_t>(text.GetLength()), bytesPerUnit));
    return text;
}

CWString VariableValue(std::int32_t bit, const rg_WenJianGaiMingChuanCanLei& record, RowFile& file) {
    switch (bit) {
    case VarFileName:
        return GetMainName(record.OriginalName);
    case VarFolderName:
        return GetParentFolderName(file.Path());
    case VarParentFolderName:
        return GetParentFolderName(GetParentPath(file.Path()));
    case VarRootFolderName:
        return RootFolderName(record.FolderPath);
    case VarExtension:
        return record.Extension;
    case VarMd5:
        return Md5Hex(file.Bytes());
    case VarSha1:
        return Sha1Hex(file.Bytes());
    case VarSha256:
        return Sha256Hex(file.Bytes());
    case VarCharCount:
        return CountText(file.Text().GetLength());
    case VarNonBlankCharCount:
        return CountText(CountNonBlankUnits(file.Text()));
    case VarNonHtmlCharCount: {
        CWString text = TextToCount(file, sizeof(char16_t) + kTagRemovalBytesPerUnit);
        RemoveHtmlTags(text, CWString(), CWString(), CWString(), CWString());
        return CountText(text.GetLength());
    }
    case VarLineCount:
    case VarNonBlankLineCount:
    case VarNonHtmlLineCount: {
        // A copy, and its tags removed or its blank lines dropped (the line
        // reader's copy and the lines kept).
        const std::size_t work = bit == VarNonHtmlLineCount   ? kTagRemovalBytesPerUnit
                                 : bit == VarNonBlankLineCount ? 2 * sizeof(char16_t)
                                                               : 0;
        CWString text = TextToCount(file, sizeof(char16_t) + work);
        return CountText(CountTextLines(text, bit == VarNonBlankLineCount, bit == VarNonHtmlLineCount));
    }
    case VarFileSize:
        return Int64ToText(file.Size());
    case VarFileSizeText:
        return FormatByteSize(file.Size());
    default:
        return CWString();
    }
}

} // namespace

std::u16string_view TemplateVariableText(int index) {
    return index >= 0 && index < kTemplateVariableCount ? kVariableTexts[index] : std::u16string_view();
}

std::int32_t BuildTemplateVariableMask(const CWString& nameTemplate) {
    std::int32_t mask = 0;
    for (int i = 0; i < kTemplateVariableCount; ++i) {
        if (nameTemplate.Contains(kVariableTexts[i])) {
            mask |= 1 << i;
        }
    }
    return mask;
}

CWString RootFolderName(const CWString& folderPath) {
    const int first = folderPath.Find(u'/');
    if (first < 0 || first == folderPath.GetLength() - 1) {
        return CWString();
    }
    int next = folderPath.Find(u'/', first + 1);
    if (next < 0) {
        next = folderPath.GetLength();
    }
    return folderPath.Mid(first + 1, next - first - 1);
}

bool PutFileVariables(std::int32_t mask, const rg_WenJianGaiMingChuanCanLei& record, CWString& name, CWString* problem,
                      ListedEntryLook* entries) {
    if (mask == 0) {
        return true;
    }
    ListedEntryLook rowOnly;
    RowFile file(record.FolderPath, record.OriginalName, entries ? *entries : rowOnly);
    for (int i = 0; i < kTemplateVariableCount; ++i) {
        const std::int32_t bit = 1 << i;
        if (mask & bit) {
            name.Replace(kVariableTexts[i], VariableValue(bit, record, file).View());
        }
    }
    if (problem) {
        *problem = file.Problem();
    }
    return file.Readable();
}
