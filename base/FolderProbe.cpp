#include "base/FolderProbe.h"

#include "base/FileNameCodec.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

bool HasVisibleSubfolder(const CWString& folder) {
    const std::string native = PathToNative(folder.View());
    if (native.empty() || native.find('\0') != std::string::npos)
        return false;
    const int dirFd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool found = false;
    while (const dirent* de = readdir(dir)) {
        if (de->d_name[0] == '.')
            continue; // hidden, "." and ".."
        if (de->d_type == DT_DIR) {
            found = true;
            break;
        }
        if (de->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(dirFd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                found = true;
                break;
            }
        }
    }
    closedir(dir);
    return found;
}
