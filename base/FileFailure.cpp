// Why a file act failed, in the user's words: the one place that turns a
// FileResult, and the system's error number behind it, into a reason.
#include "base/FileSystem.h"

#include <cerrno>

namespace {

// What a bare error number means, for a failure no status describes (a read
// or a write that failed part way, a call on a network file system). Numbers
// that would only say the program misused a call keep the number itself.
const char16_t* ErrorNumberReason(int error) noexcept {
    switch (error) {
    case ENOENT:
        return u"文件或文件夹不存在";
    case EACCES:
    case EPERM:
        return u"没有权限";
    case EEXIST:
    case ENOTEMPTY:
        return u"同名的文件或文件夹已存在";
    case EISDIR:
        return u"这是一个文件夹";
    case ENOTDIR:
        return u"路径中的某一级不是文件夹";
    case ENXIO:
    case ENODEV:
        return u"不是普通文件";
    case ENOSPC:
        return u"磁盘空间不足";
    case ENAMETOOLONG:
        return u"文件名太长";
    case EILSEQ:
        return u"名称无效";
    case EOVERFLOW:
        return u"文件太大";
    case EMFILE:
    case ENFILE:
        return u"同时打开的文件太多";
    case EMLINK:
        return u"链接或子文件夹太多";
    case EAGAIN:
        return u"资源暂时不可用，请稍后再试";
    case EINTR:
    case ECANCELED:
        return u"操作被中断";
    case ENOSYS:
        return u"系统不支持这个操作";
    case EINVAL:
        return u"系统不接受这个操作";
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOLINK:
    case EREMOTEIO:
        return u"网络或远程文件系统出错";
    default:
        return nullptr;
    }
}

} // namespace

CWString FileFailureReason(const FileResult& result) {
    if (result.StillOpenElsewhere()) {
        // Done: what the user sees left behind, and why it is there.
        return u"已完成，但另一个程序仍打开着 " + result.path +
               u"：它关闭前磁盘把它留在一个隐藏的名称下，所以它所在的文件夹留在了原处";
    }
    switch (result.status) {
    case FileStatus::PartlyCopied:
        // Why it stopped, then what it left: the user decides about the rest.
        return FileFailureReason(FileResult::FromErrno(result.errorNumber != 0 ? result.errorNumber : EIO)) +
               u"（文件夹只复制了一部分，留下的都是完整的文件）";
    case FileStatus::SourceKept: {
        // The copy is there; what it says is why the source is too.
        const CWString why = result.errorNumber == 0 ? CWString(u"移动时原文件有了变化")
                             : result.errorNumber == EXDEV
                                 ? CWString(u"原文件夹里有挂载点")
                                 : FileFailureReason(FileResult::FromErrno(result.errorNumber));
        // Left beside its own name, taken meanwhile: the user is told where.
        const CWString where = result.path.IsEmpty() ? CWString() : u"，留下的文件在 " + result.path;
        return u"已复制到新位置，但原文件无法删除（" + why + u"）" + where;
    }
    case FileStatus::KeptHidden: {
        // Never only why: the user is told where to find it.
        const CWString why =
            FileFailureReason(FileResult::FromErrno(result.errorNumber != 0 ? result.errorNumber : EIO));
        return u"未能放回原来的名称（" + why + u"），留在隐藏的名称下：" + result.path;
    }
    case FileStatus::NoTrash:
        return CWString(u"这个位置没有可用的回收站");
    case FileStatus::NotKept:
        return CWString(u"读写设备出错：写入后读回的内容与写入的不同（原来的文件已被替换）");
    case FileStatus::NameChanged:
        // What another put at the name was moved before that showed, and could not go back.
        if (result.errorNumber != 0) {
            return CWString(u"这个名称已不是原来的文件（换到这个名称下的文件已被移走，未能放回原处）");
        }
        return CWString(u"这个名称已不是原来的文件");
    case FileStatus::TargetNotTrashed: {
        // The trash's own "not supported" means it has no trash for that place.
        const CWString why = result.errorNumber == ENOTSUP
                                 ? FileFailureReason({FileStatus::NoTrash, ENOTSUP})
                                 : FileFailureReason(FileResult::FromErrno(result.errorNumber));
        return u"已有的同名文件无法移到回收站" + (why.IsEmpty() ? CWString() : u"：" + why);
    }
    default:
        break;
    }
    switch (result.errorNumber) {
    case EROFS:
        return CWString(u"文件系统只读");
    case EBUSY:
    case ETXTBSY:
        return CWString(u"文件正在使用中");
    case EXDEV:
        return CWString(u"不能跨文件系统操作");
    case ELOOP:
        return CWString(u"符号链接层数过多");
    case EIO:
        return CWString(u"读写设备出错");
    case ENOTSUP:
        return CWString(u"不支持这个操作");
    case EFBIG:
        return CWString(u"文件太大");
    case EDQUOT:
        return CWString(u"超出了磁盘配额");
    case ENOMEM:
        return CWString(u"内存不足");
    case ECANCELED:
        // A folder's move stopped part way: what had moved went back.
        return CWString(u"已停止，已移动的部分都放回了原处");
    default:
        break;
    }
    switch (result.status) {
    case FileStatus::Ok:
        return {};
    case FileStatus::NotFound:
        return CWString(u"文件或文件夹不存在");
    case FileStatus::AlreadyExists:
        return CWString(u"同名的文件或文件夹已存在");
    case FileStatus::InvalidName:
        return CWString(u"名称无效");
    case FileStatus::SameFile:
        return CWString(u"来源和目标是同一个文件");
    case FileStatus::IntoItself:
        return CWString(u"不能把文件夹复制或移动到它自己里面");
    case FileStatus::SourceInsideTarget:
        return CWString(u"来源就在要覆盖的文件夹里面");
    case FileStatus::AccessDenied:
        return CWString(u"没有权限");
    case FileStatus::IsAFolder:
        return CWString(u"这是一个文件夹");
    case FileStatus::NotAFile:
        return CWString(u"不是普通文件");
    case FileStatus::NameChanged:
        return CWString(u"这个名称已不是原来的文件");
    case FileStatus::ChangedWhileRead:
        return CWString(u"读入时文件有了变化");
    case FileStatus::FolderChanged:
        return CWString(u"列表读入后这个文件夹有了变化");
    case FileStatus::NumberedNameTooLong:
        return CWString(u"加上编号后名称太长");
    case FileStatus::NotAFolder:
        return CWString(u"路径中的某一级不是文件夹");
    case FileStatus::NoSpace:
        return CWString(u"磁盘空间不足");
    case FileStatus::SourceKept:
    case FileStatus::KeptHidden:
    case FileStatus::PartlyCopied:
    case FileStatus::NoTrash:
    case FileStatus::TargetNotTrashed:
    case FileStatus::Failed:
    case FileStatus::NotKept:
        break;
    }
    if (const char16_t* why = ErrorNumberReason(result.errorNumber)) {
        return CWString(why);
    }
    CWString text(u"系统错误（错误号 ");
    text.AppendInt(result.errorNumber);
    text += u"）";
    return text;
}
