#include "mainwindow/detail/FileOperations.h"

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/NumberText.h"
#include "core/FileHelpers.h"
#include "core/FreeNameTransfer.h"
#include "text/PathText.h"

namespace fileops_detail {

namespace {

bool IsRealFolder(std::uint32_t attributes) {
    return attributes != kInvalidAttributes && (attributes & kAttrFolder) != 0 && (attributes & kAttrSymlink) == 0;
}

// A source folder may not land on itself or anywhere inside itself; a
// target may not be a folder that holds the source (trashing it would take
// the source along).
bool Overlaps(const CWString& source, const CWString& target) {
    if (IsSameFile(source, target)) {
        return true;
    }
    if (IsRealFolder(GetPathAttributes(source)) && PathLiesWithin(target, source)) {
        return true;
    }
    return IsRealFolder(GetPathAttributes(target)) && PathLiesWithin(source, target);
}

} // namespace

CWString JoinPath(const CWString& folder, const CWString& name) {
    return AddTrailingBackslash(folder) + name;
}

CWString FreeNumberedName(const CWString& folder, const CWString& sourceName) {
    for (int k = 1;; ++k) {
        CWString candidate = AutoRenamedName(sourceName, k);
        if (!PathExists(JoinPath(folder, candidate))) {
            return candidate;
        }
    }
}

FileResult DeleteListedPath(const CWString& path, bool permanent) {
    if (path.IsEmpty()) {
        return {FileStatus::NotFound, 0};
    }
    if (!permanent) {
        return MoveToTrash(path);
    }
    FileResult result{FileStatus::NotFound, 0};
    bool triedFolder = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint32_t attributes = GetPathAttributes(path);
        if (attributes == kInvalidAttributes) {
            // A folder that went away while it was being removed is deleted.
            return triedFolder ? FileResult{} : FileResult{FileStatus::NotFound, 0};
        }
        if (IsRealFolder(attributes)) {
            triedFolder = true;
            result = RemoveFolderTree(path);
        } else {
            result = RemoveFile(path); // a link goes as a link
        }
        if (result.Ok()) {
            return result;
        }
    }
    return result;
}

FileResult TransferWithoutReplacing(const CWString& source, const CWString& target, bool move) {
    if (source.IsEmpty() || target.IsEmpty() || !PathExists(source)) {
        return {FileStatus::NotFound, 0};
    }
    if (Overlaps(source, target)) {
        return {FileStatus::SameFile, 0};
    }
    if (PathExists(target)) {
        return {FileStatus::AlreadyExists, 0};
    }
    if (move) {
        return MoveFileNoReplace(source, target);
    }
    if (PathIsFolder(source)) {
        // The target name is free, so the tree copy fills a folder of its own.
        return CopyOrMovePathWithResult(source, target, false);
    }
    return CopyFileTo(source, target, true);
}

FileResult TransferReplacingToTrash(const CWString& source, const CWString& target, bool move) {
    if (source.IsEmpty() || target.IsEmpty() || !PathExists(source)) {
        return {FileStatus::NotFound, 0};
    }
    if (Overlaps(source, target)) {
        return {FileStatus::SameFile, 0};
    }
    if (PathExists(target)) {
        if (const FileResult trashed = MoveToTrash(target); !trashed.Ok()) {
            return trashed;
        }
    }
    return TransferWithoutReplacing(source, target, move);
}

FileResult RenameListedFile(const CWString& folder, const CWString& oldName, const CWString& newName) {
    if (!IsValidNewName(newName.View()) || oldName.IsEmpty()) {
        return {FileStatus::InvalidName, 0};
    }
    return RenameNoReplace(JoinPath(folder, oldName), newName.View());
}

CWString RenameFailureReason(const FileResult& result) {
    switch (result.status) {
    case FileStatus::AlreadyExists:
        return CWString(u"该文件夹中已有同名文件");
    case FileStatus::InvalidName:
        return CWString(u"新文件名无效（不能含有 / ，不能超过 255 字节）");
    case FileStatus::NotFound:
        return CWString(u"原文件已不存在");
    case FileStatus::AccessDenied:
        return CWString(u"没有权限");
    case FileStatus::NoSpace:
        return CWString(u"磁盘空间不足");
    default:
        return CWString(u"系统拒绝改名（错误号 ") + IntToText(result.errorNumber) + u"）";
    }
}

FileGatherer::FileGatherer(const CWString& folder, bool copy)
    : m_folder(RemoveTrailingBackslash(folder)), m_copy(copy) {
    if (m_folder.IsEmpty()) {
        m_folder = CWString::Const(u"/");
    }
}

FileResult FileGatherer::Gather(const CWString& file, CWString& gotName) {
    const CWString name = GetFileName(file);
    if (name.IsEmpty() || !PathExists(file)) {
        return {FileStatus::NotFound, 0};
    }
    int& last = m_lastNumber[name.ToU16()];
    for (int k = last;; ++k) {
        CWString candidate = k == 0 ? name : AutoRenamedName(name, k);
        const CWString target = JoinPath(m_folder, candidate);
        if (PathExists(target)) {
            if (IsSameFile(file, target)) {
                return {FileStatus::SameFile, 0};
            }
            continue;
        }
        const FileResult result = m_copy ? CopyFileTo(file, target, true) : MoveFileNoReplace(file, target);
        if (result.status == FileStatus::AlreadyExists) {
            continue; // taken in the meantime
        }
        if (result.Ok()) {
            last = k + 1;
            gotName = std::move(candidate);
        }
        return result;
    }
}

void ExportWriter::Add(const CWString& path) {
    if (!m_first) {
        m_bytes += "\r\n";
    }
    m_first = false;
    m_bytes += PathToNative(path.View());
}

FileResult ExportWriter::Write(const CWString& folder, const CWString& stamp, CWString& written) const {
    if (const FileResult made = CreateFolderWithParents(folder); !made.Ok()) {
        return made;
    }
    const CWString partial = JoinPath(folder, CWString(u".") + stamp + u".txt.partial");
    if (const FileResult wrote = WriteFileAtomically(partial, m_bytes); !wrote.Ok()) {
        return wrote;
    }
    const FileResult moved = CopyOrMoveToFreeName(partial, JoinPath(folder, stamp + u".txt"), true, written);
    if (!moved.Ok()) {
        RemoveFile(partial);
    }
    return moved;
}

} // namespace fileops_detail
