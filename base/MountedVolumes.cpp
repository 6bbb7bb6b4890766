#include "base/MountedVolumes.h"

#include "base/FileSystem.h"

#include <QStorageInfo>
#include <QString>

#include <mutex>
#include <string_view>

namespace {

std::mutex g_lock;
std::optional<std::vector<MountedVolume>> g_override;
std::vector<CWString> g_mountRoots;

CWString FromQString(const QString& text) {
    return CWString(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

MountedVolume FromStorage(const QStorageInfo& info) {
    MountedVolume v;
    v.RootPath = FromQString(info.rootPath());
    v.Name = FromQString(info.name());
    v.DisplayName = FromQString(info.displayName());
    v.FileSystemType = FromQString(QString::fromLatin1(info.fileSystemType()));
    v.Valid = info.isValid();
    v.Ready = info.isReady();
    return v;
}

// Kernel and service file systems that hold no user's files.
bool IsPseudoFileSystem(std::u16string_view type) {
    static constexpr std::u16string_view kPseudo[] = {
        u"proc",       u"sysfs",   u"devpts",    u"devtmpfs",        u"cgroup",      u"cgroup2",
        u"securityfs", u"debugfs", u"tracefs",   u"configfs",        u"fusectl",     u"mqueue",
        u"hugetlbfs",  u"pstore",  u"bpf",       u"autofs",          u"binfmt_misc", u"efivarfs",
        u"rpc_pipefs", u"nsfs",    u"selinuxfs", u"fuse.gvfsd-fuse", u"fuse.portal", u"ramfs"};
    for (std::u16string_view pseudo : kPseudo) {
        if (type == pseudo)
            return true;
    }
    return false;
}

bool StartsWithFolder(std::u16string_view path, std::u16string_view folder) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == u'/';
}

bool IsExtraMountPoint(std::u16string_view path, const std::vector<CWString>& mountRoots) {
    if (mountRoots.empty())
        return StartsWithFolder(path, u"/media") || StartsWithFolder(path, u"/mnt") ||
               StartsWithFolder(path, u"/run/media");
    for (const CWString& root : mountRoots) {
        if (StartsWithFolder(path, root.View()))
            return true;
    }
    return false;
}

CWString CaptionOf(const MountedVolume& v, const CWString& mountPoint) {
    CWString caption = v.Name.IsEmpty() ? v.DisplayName : v.Name;
    caption += u" (";
    caption += mountPoint;
    caption += u")";
    return caption;
}

} // namespace

std::vector<MountedVolume> GetMountedVolumes() {
    {
        std::lock_guard lock(g_lock);
        if (g_override)
            return *g_override;
    }
    std::vector<MountedVolume> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes())
        volumes.push_back(FromStorage(info));
    return volumes;
}

std::vector<DriveRoot> DriveRootsFromVolumes(const MountedVolume& root, const std::vector<MountedVolume>& volumes,
                                             const std::vector<CWString>& mountRoots) {
    std::vector<DriveRoot> drives;
    // "/" is always there, whatever it is mounted as (an overlay in a container).
    drives.push_back({CWString(u"/"), CaptionOf(root, CWString(u"/")), true});
    for (const MountedVolume& v : volumes) {
        CWString mountPoint = v.RootPath;
        while (mountPoint.GetLength() > 1 && mountPoint.Last() == u'/')
            mountPoint.Truncate(mountPoint.GetLength() - 1);
        if (!v.Valid || !v.Ready || !IsExtraMountPoint(mountPoint.View(), mountRoots) ||
            IsPseudoFileSystem(v.FileSystemType.View()) || !PathIsFolder(mountPoint))
            continue;
        bool seen = false;
        for (const DriveRoot& d : drives)
            seen = seen || d.Path.View().substr(0, d.Path.GetLength() - 1) == mountPoint.View();
        if (seen)
            continue; // a file system mounted twice on the same point
        drives.push_back({mountPoint + u"/", CaptionOf(v, mountPoint), false});
    }
    return drives;
}

std::vector<DriveRoot> ListDriveRoots() {
    const std::vector<MountedVolume> volumes = GetMountedVolumes();
    MountedVolume root;
    root.RootPath = CWString(u"/");
    root.DisplayName = CWString(u"/");
    std::vector<CWString> mountRoots;
    {
        std::lock_guard lock(g_lock);
        mountRoots = g_mountRoots;
    }
    bool fromList = false;
    for (const MountedVolume& v : volumes) {
        if (v.RootPath == u"/") {
            root = v;
            fromList = true;
        }
    }
    if (!fromList) {
        std::lock_guard lock(g_lock);
        if (!g_override)
            root = FromStorage(QStorageInfo::root());
    }
    return DriveRootsFromVolumes(root, volumes, mountRoots);
}

void SetMountedVolumesForTests(std::optional<std::vector<MountedVolume>> volumes, std::vector<CWString> mountRoots) {
    std::lock_guard lock(g_lock);
    g_override = std::move(volumes);
    g_mountRoots = g_override ? std::move(mountRoots) : std::vector<CWString>();
}
