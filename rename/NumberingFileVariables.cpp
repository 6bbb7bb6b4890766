#include "rename/NumberingFileVariables.h"

#include "base/CMemBlock.h"
#include "base/FileContent.h"
#include "base/FileSystem.h"
#include "base/NumberText.h"
#include "core/TextFiles.h"
#include "text/Digests.h"
#include "text/HtmlText.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <optional>

namespace {

constexpr std::u16string_view kVariableTexts[kTemplateVariableCount] = {
    u"[文件名]",   u"[文件夹名]",   u"[父文件夹名]", u"[根文件夹名]",   u"[扩展名]",     u"[md5]",
    u"[sha1]",     u"[sha256]",     u"[字数]",       u"[非空字数]",     u"[非HTML字数]", u"[行数]",
    u"[非空行数]", u"[非HTML行数]", u"[文件大小]",   u"[文件大小描述]",
};

// The row's file, read and decoded on first need only.
class RowFile {
public:
    explicit RowFile(CWString path) : m_path(std::move(path)) {}

    const CMemBlock& Bytes() {
        if (m_bytes.IsEmpty()) {
            // A missing or unreadable file leaves the bytes empty; an empty file is read.
            m_readable = ReadFileBytes(m_path, m_bytes).Ok();
        }
        return m_bytes;
    }
    // False once a content variable met a file it could not read.
    bool Readable() const noexcept { return m_readable; }

    const CWString& Text() {
        if (!m_text) {
            CMemBlock units = Bytes();
            CWString encoding;
            DecodeTextFileBytes(units, CWString(), encoding, nullptr, nullptr, CWString());
            m_text.emplace(reinterpret_cast<const char16_t*>(units.GetData()), units.GetSize() / 2);
        }
        return *m_text;
    }

    std::int64_t Size() {
        if (!m_size) {
            m_size = GetPathSize(m_path);
        }
        return *m_size;
    }

    const CWString& Path() const noexcept { return m_path; }

private:
    CWString m_path;
    CMemBlock m_bytes;
    bool m_readable = true;
    std::optional<CWString> m_text;
    std::optional<std::int64_t> m_size;
};

CWString CountText(std::int64_t count) {
    return Int64ToText(count);
}

CWString NonBlankUnits(const CWString& text) {
    CWString kept;
    kept.Reserve(text.GetLength());
    for (const char16_t c : text.View()) {
        if (c > 0x20 && c != 0x3000) {
            kept.Append(c);
        }
    }
    return kept;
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
        return CountText(NonBlankUnits(file.Text()).GetLength());
    case VarNonHtmlCharCount: {
        CWString text = file.Text();
        RemoveHtmlTags(text, CWString(), CWString(), CWString(), CWString());
        return CountText(text.GetLength());
    }
    case VarLineCount:
    case VarNonBlankLineCount:
    case VarNonHtmlLineCount: {
        CWString text = file.Text();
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

bool PutFileVariables(std::int32_t mask, const rg_WenJianGaiMingChuanCanLei& record, CWString& name) {
    if (mask == 0) {
        return true;
    }
    RowFile file(record.FolderPath + record.OriginalName.View());
    for (int i = 0; i < kTemplateVariableCount; ++i) {
        const std::int32_t bit = 1 << i;
        if (mask & bit) {
            name.Replace(kVariableTexts[i], VariableValue(bit, record, file).View());
        }
    }
    return file.Readable();
}
