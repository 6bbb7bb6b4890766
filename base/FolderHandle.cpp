#include "base/FolderHandle.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr unsigned long kFuseMagic = 0x65735546;

} // namespace

FolderHandle::~FolderHandle() {
    Close();
}

void FolderHandle::Close() noexcept {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_path.Empty();
}

FileResult FolderHandle::Open(const CWString& folder) {
    Close();
    const std::string native = PathToNative(folder.View());
    if (native.empty() || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    m_fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return FileResult::FromErrno(errno);
    m_path = folder;
    struct statfs fs {};
    m_stableInodes = !(fstatfs(m_fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kFuseMagic);
    return {};
}

namespace {

bool StampAt(int dirFd, const char* name, FileStamp& stamp) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedSeconds = st.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
    return true;
}

} // namespace

FileResult FolderHandle::Rename(std::u16string_view name, std::u16string_view newName, FileStamp* stamp) const {
    // Each name converted once, into buffers kept for the next call: a
    // rename run calls this for every row.
    thread_local std::string from;
    thread_local std::string to;
    PathToNative(name, from);
    PathToNative(newName, to);
    if (!rg_fs_detail::IsValidNativeName(from) || !rg_fs_detail::IsValidNativeName(to))
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    if (from == to || rg_fs_detail::RenameNoReplaceAt(m_fd, from.c_str(), m_fd, to.c_str()) != 0) {
        // Refusals, case-only changes and file systems without the flag take the long way.
        CWString path = m_path;
        if (path.Last() != u'/')
            path += u'/';
        path += name;
        const FileResult result = RenameNoReplace(path, newName);
        if (!result.Ok())
            return result;
    }
    if (stamp)
        StampAt(m_fd, to.c_str(), *stamp);
    return {};
}

FileResult FolderHandle::CopyIn(const CWString& source, std::u16string_view name) const {
    std::string from = PathToNative(source.View());
    while (from.size() > 1 && from.back() == '/')
        from.pop_back();
    const std::string to = PathToNative(name);
    if (from.empty() || from.find('\0') != std::string::npos || !rg_fs_detail::IsValidNativeName(to))
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    std::string folder = PathToNative(m_path.View());
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    rg_fs_detail::RemoveStalePartialCopies(m_fd, folder);
    const std::string target = (folder == "/" ? std::string() : folder) + "/" + to;
    bool partlyCopied = false;
    const int error = rg_fs_detail::CopyNoReplaceAt(from, m_fd, to.c_str(), target, &partlyCopied);
    if (partlyCopied)
        return {FileStatus::PartlyCopied, error};
    if (error == ELOOP)
        return {FileStatus::IntoItself, 0};
    struct stat made {};
    if (error == 0 && fstatat(m_fd, to.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(made.st_mode))
        rg_fs_detail::SubfoldersChanged(folder);
    return FileResult::FromErrno(error);
}

FileResult FolderHandle::Stamp(std::u16string_view name, FileStamp& stamp) const {
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    thread_local std::string native;
    PathToNative(name, native);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    if (!StampAt(m_fd, native.c_str(), stamp))
        return FileResult::FromErrno(errno);
    return {};
}

bool FolderHandle::IsSameFile(const FileStamp& a, const FileStamp& b) const noexcept {
    if (a.device != b.device)
        return false;
    if (m_stableInodes)
        return a.inode == b.inode;
    return a.size == b.size && a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}
