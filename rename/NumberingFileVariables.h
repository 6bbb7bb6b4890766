#pragma once
// The fixed file variables of the numbering rule's name template: parts of
// the row's name and path, digests of its bytes, character and line counts
// of its text, and its size. One bit per variable, in the order the values
// are put in.

#include "base/CWString.h"
#include "rename/ListedFileRead.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <string_view>

enum TemplateVariableBit : std::int32_t {
    VarFileName = 0x1,             // "[文件名]"
    VarFolderName = 0x2,           // "[文件夹名]"
    VarParentFolderName = 0x4,     // "[父文件夹名]"
    VarRootFolderName = 0x8,       // "[根文件夹名]"
    VarExtension = 0x10,           // "[扩展名]"
    VarMd5 = 0x20,                 // "[md5]"
    VarSha1 = 0x40,                // "[sha1]"
    VarSha256 = 0x80,              // "[sha256]"
    VarCharCount = 0x100,          // "[字数]"
    VarNonBlankCharCount = 0x200,  // "[非空字数]"
    VarNonHtmlCharCount = 0x400,   // "[非HTML字数]"
    VarLineCount = 0x800,          // "[行数]"
    VarNonBlankLineCount = 0x1000, // "[非空行数]"
    VarNonHtmlLineCount = 0x2000,  // "[非HTML行数]"
    VarFileSize = 0x4000,          // "[文件大小]"
    VarFileSizeText = 0x8000,      // "[文件大小描述]"
};

inline constexpr int kTemplateVariableCount = 16;
// Variables that read the whole file: a live preview then shows 10 rows.
inline constexpr std::int32_t kFileContentVariables = 0x20 | 0xC0 | 0x3F00;

// The variable text of bit 1 << index ("[文件名]" for 0).
std::u16string_view TemplateVariableText(int index);

// The bits of the variables the template holds (case-sensitive).
std::int32_t BuildTemplateVariableMask(const CWString& nameTemplate);

// "[根文件夹名]": the text between the folder's first separator and the
// next one (or its end); empty when the separator is missing or last.
CWString RootFolderName(const CWString& folderPath);

// Puts the values of the variables of `mask` into `name`, lowest bit first,
// every occurrence. The file is record.FolderPath + record.OriginalName; it
// is read at most once (a read that gives nothing is retried by the next
// content variable) and its text decoded at most once. Its size is the
// entry's own as the list shows it (a link's, never what it names), looked
// at through `entries` (the run's; null: a look for this row only). False
// when a digest or count met a file it could not read, or a folder or entry
// that is no longer the one listed (see ListedFileRead): a name would then
// claim a content the file does not have; `problem` (may be null) then gets
// why. A count whose work on the text cannot be held throws std::bad_alloc.
bool PutFileVariables(std::int32_t mask, const rg_WenJianGaiMingChuanCanLei& record, CWString& name,
                      CWString* problem = nullptr, ListedEntryLook* entries = nullptr);
