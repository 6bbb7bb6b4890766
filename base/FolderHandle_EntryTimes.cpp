// A look at one entry of a held folder, as a listing with details sees it.
#include "base/FolderHandle.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/OleDate.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

double LocalDate(const statx_timestamp& t) {
    return FileTimeStamp{t.tv_sec, static_cast<std::int32_t>(t.tv_nsec)}.ToOleDate();
}

} // namespace

FileResult FolderHandle::EntrySizeAndTimes(std::u16string_view name, std::int64_t& size, FileTimes& times) const {
    size = -1;
    times = {kMissingFileTime, kMissingFileTime, kMissingFileTime};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    thread_local std::string native;
    PathToNative(name, native);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    struct statx sx {};
    if (!rg_fs_detail::StatxAt(m_fd, native.c_str(), false, sx))
        return FileResult::FromErrno(errno);
    size = static_cast<std::int64_t>(sx.stx_size);
    // As the listing: the birth time where the file system keeps one, else the change time.
    times.creation = LocalDate((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
    times.write = LocalDate(sx.stx_mtime);
    times.access = LocalDate(sx.stx_atime);
    return {};
}
