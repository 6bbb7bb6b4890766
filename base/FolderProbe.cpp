#include "base/FolderProbe.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

bool rg_fs_detail::HasVisibleSubfolderAt(int dirFd) {
    // The entries are read straight into a buffer of our own: a tree probes
    // every folder it lists, and a DIR stream costs three more calls and a
    // large allocation each time.
    alignas(dirent64) char buffer[4096];
    bool found = false;
    for (;;) {
        const ssize_t got = getdents64(dirFd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got && !found;) {
            const auto* de = reinterpret_cast<const dirent64*>(buffer + at);
            at += de->d_reclen;
            if (de->d_name[0] == '.')
                continue; // hidden, "." and ".."
            if (de->d_type == DT_DIR) {
                found = true;
            } else if (de->d_type == DT_UNKNOWN) {
                struct stat st {};
                found = fstatat(dirFd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
        }
        if (found)
            break;
    }
    close(dirFd);
    return found;
}

bool HasVisibleSubfolder(const CWString& folder) {
    const std::string native = PathToNative(folder.View());
    if (native.empty() || native.find('\0') != std::string::npos)
        return false;
    const int dirFd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dirFd >= 0 && rg_fs_detail::HasVisibleSubfolderAt(dirFd);
}
