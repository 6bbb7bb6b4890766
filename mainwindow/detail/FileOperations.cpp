#include "mainwindow/detail/FileOperations.h"

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/NumberText.h"
#include "controls/TextMeasure.h"
#include "core/FileHelpers.h"
#include "core/FreeNameTransfer.h"
#include "text/DateTimeFields.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

namespace fileops_detail {

namespace {

bool IsRealFolder(std::uint32_t attributes) {
    return attributes != kInvalidAttributes && (attributes & kAttrFolder) != 0 && (attributes & kAttrSymlink) == 0;
}

// A source folder may not land on itself or anywhere inside itself; a
// target may not be a folder that holds the source (trashing it would take
// the source along). Ok when they are apart.
FileResult Overlap(const CWString& source, const CWString& target) {
    if (IsSameFile(source, target)) {
        return {FileStatus::SameFile, 0};
    }
    if (IsRealFolder(GetPathAttributes(source)) && PathLiesWithin(target, source)) {
        return {FileStatus::IntoItself, 0};
    }
    if (IsRealFolder(GetPathAttributes(target)) && PathLiesWithin(source, target)) {
        return {FileStatus::SourceInsideTarget, 0};
    }
    return {};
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

FileResult DeleteListedPath(const CWString& path, bool permanent, int* mountsLeft) {
    if (mountsLeft) {
        *mountsLeft = 0;
    }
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
            result = RemoveFolderTree(path, mountsLeft);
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
    if (const FileResult overlap = Overlap(source, target); !overlap.Ok()) {
        return overlap;
    }
    // The act itself claims the name: one taken meanwhile fails, never merges.
    return TransferNoReplace(source, target, move);
}

FileResult TransferReplacingToTrash(const CWString& source, const CWString& target, bool move) {
    if (source.IsEmpty() || target.IsEmpty() || !PathExists(source)) {
        return {FileStatus::NotFound, 0};
    }
    if (const FileResult overlap = Overlap(source, target); !overlap.Ok()) {
        return overlap;
    }
    if (PathExists(target)) {
        if (const FileResult trashed = MoveToTrash(target); !trashed.Ok()) {
            return {FileStatus::TargetNotTrashed, trashed.errorNumber};
        }
    }
    return TransferWithoutReplacing(source, target, move);
}

FileResult RenameListedFile(const CWString& folder, const CWString& oldName, const CWString& newName) {
    if (folder.IsEmpty()) {
        return {FileStatus::NotFound, 0}; // a row without a folder names nothing here, never "/" + name
    }
    if (!IsValidNewName(newName.View()) || oldName.IsEmpty()) {
        return {FileStatus::InvalidName, 0};
    }
    return RenameNoReplace(JoinPath(folder, oldName), newName.View());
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
        const FileResult result = TransferNoReplace(file, target, !m_copy);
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

CWString ElidePathMiddle(const CWString& path, int maxWidth, const std::function<int(const CWString&)>& width) {
    if (width(path) <= maxWidth) {
        return path;
    }
    std::vector<CWString> parts;
    int start = 0;
    for (int i = 0; i <= path.GetLength(); ++i) {
        if (i == path.GetLength() || path[i] == u'/') {
            parts.push_back(path.Mid(start, i - start));
            start = i + 1;
        }
    }
    const int count = static_cast<int>(parts.size());
    // parts[0] is empty for an absolute path: its first folder is parts[1].
    const int firstKept = parts[0].IsEmpty() ? 1 : 0;
    const CWString head = firstKept < count ? path.Left(parts[0].GetLength() + (firstKept ? 1 + parts[1].GetLength() : 0))
                                            : CWString();
    // The most last folders that fit, behind the first folder if it fits too.
    const auto cut = [&](const CWString& front) {
        CWString best;
        CWString tail;
        for (int kept = 1; kept < count - firstKept; ++kept) {
            tail = u"/" + parts[static_cast<std::size_t>(count - kept)] + tail;
            const CWString candidate = front + u"…" + tail;
            if (width(candidate) > maxWidth) {
                break;
            }
            best = candidate;
        }
        return best;
    };
    CWString best = head.IsEmpty() ? CWString() : cut(head + u"/");
    if (best.IsEmpty()) {
        best = cut(CWString());
    }
    return best.IsEmpty() ? ::ElideMiddle(path, maxWidth, width) : best;
}

CWString FileFactsText(const CWString& path) {
    const std::int64_t size = GetPathSize(path);
    if (size < 0) {
        return CWString();
    }
    return FormatByteSize(size) + u"  " + FormatDateTimeText(u"[年]-[月]-[日] [时]:[分]", GetFileWriteTime(path));
}

} // namespace fileops_detail
