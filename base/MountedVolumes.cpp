/*
 * Builds the list of drives for the directory tree. GetMountedVolumes walks the kernel mount table
 * in mount order and reuses Qt's entry, with its label, wherever Qt lists the same mount point.
 * DriveRootsFromVolumes keeps "/" plus the valid, ready, non-pseudo folders below the mount roots.
 * ListDriveRoots joins the two and finds what describes "/". A test override of the volumes and
 * mount roots, kept under g_lock, replaces the platform's list.
 */
#include "base/MountedVolumes.h"

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FileSystemPrivate.h"

#include <QStorageInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/statvfs.h>

namespace {

// Guards g_override and g_mountRoots; readers copy them out under it, so the platform queries run
// unlocked.
std::mutex g_lock;
std::optional<std::vector<MountedVolume>> g_override;
std::vector<CWString> g_mountRoots;

// Copies the UTF-16 code units as they are, with the length taken from size(), so no terminator is
// needed.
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
    // Exact matches only: a type not listed here, such as "fuse.sshfs", counts as holding a user's
    // files.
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

// Needs a "/" right after the prefix. "/mnt/usb" lies below "/mnt", while "/mnt" itself and
// "/mntx" do not.
bool StartsWithFolder(std::u16string_view path, std::u16string_view folder) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == u'/';
}

// An empty list falls back to the three usual folders; a given list replaces them entirely.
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

// Example: with no label, display name "sdb1" and mount point "/media/u/sdb1", the caption is
// "sdb1 (/media/u/sdb1)".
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
    // Qt's list leaves out mounts it takes for pseudo file systems, such as
    // one that shows no size (a FAT32 stick through fusefat): the mount
    // table lists them all, in the order they were mounted. Qt still gives
    // the labels of those it lists.
    std::vector<MountedVolume> listed;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes())
        listed.push_back(FromStorage(info));
    // "e" opens the table with close-on-exec. Without the table, Qt's list is returned unchanged.
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (!table)
        return listed;
    // Maps each of Qt's root paths to its index, so a table line at the same point takes Qt's
    // label and state.
    std::unordered_map<std::u16string, std::size_t> known;
    for (std::size_t k = 0; k < listed.size(); ++k)
        known.emplace(std::u16string(listed[k].RootPath.View()), k);
    std::vector<MountedVolume> volumes;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, table) > 0) {
        // "id parent major:minor root point options [tags] - type source super-options"
        const std::string_view text(line);
        const std::size_t dash = text.find(" - ");
        if (dash == std::string_view::npos)
            continue;
        // The first five space-separated fields before " - ". Index 4 is the mount point. Each cut
        // also stops at the dash, so a short line yields empty fields instead of reading into the
        // type.
        std::string_view fields[5];
        std::size_t at = 0;
        for (std::string_view& field : fields) {
            const std::size_t end = std::min(text.find(' ', at), dash);
            field = end >= at ? text.substr(at, end - at) : std::string_view();
            at = end + 1;
        }
        // The mount point is unescaped before it is compared or used as a path.
        const std::string point = rg_fs_detail::UnescapeMountField(fields[4]);
        const std::string_view rest = text.substr(dash + 3);
        const std::string type(rest.substr(0, rest.find(' ')));
        // Lines whose mount point is empty or not absolute are skipped.
        if (point.empty() || point.front() != '/')
            continue;
        const CWString mountPoint = NativeToPath(point);
        // A point the table lists twice yields Qt's entry twice; DriveRootsFromVolumes drops the
        // repeat.
        if (const auto found = known.find(std::u16string(mountPoint.View())); found != known.end()) {
            volumes.push_back(listed[found->second]);
            continue;
        }
        MountedVolume v;
        v.RootPath = mountPoint;
        v.DisplayName = mountPoint;
        v.FileSystemType = NativeToPath(type);
        v.Valid = true;
        // Not asked of a pseudo file system: a service's FUSE mount may not answer.
        struct statvfs fs {};
        // Ready only when statvfs answers for a non-pseudo file system.
        v.Ready = !IsPseudoFileSystem(v.FileSystemType.View()) && statvfs(point.c_str(), &fs) == 0;
        volumes.push_back(std::move(v));
    }
    std::free(line);
    std::fclose(table);
    return volumes;
}

std::vector<DriveRoot> DriveRootsFromVolumes(const MountedVolume& root, const std::vector<MountedVolume>& volumes,
                                             const std::vector<CWString>& mountRoots) {
    std::vector<DriveRoot> drives;
    // "/" is always there, whatever it is mounted as (an overlay in a container).
    drives.push_back({CWString(u"/"), CaptionOf(root, CWString(u"/")), true});
    for (const MountedVolume& v : volumes) {
        CWString mountPoint = v.RootPath;
        // Strips trailing slashes but keeps "/" itself: "/mnt/usb//" becomes "/mnt/usb".
        while (mountPoint.GetLength() > 1 && mountPoint.Last() == u'/')
            mountPoint.Truncate(mountPoint.GetLength() - 1);
        if (!v.Valid || !v.Ready || !IsExtraMountPoint(mountPoint.View(), mountRoots) ||
            IsPseudoFileSystem(v.FileSystemType.View()) || !PathIsFolder(mountPoint))
            continue;
        bool seen = false;
        // Each drive's Path ends in "/", so dropping its last character gives the mount point. The
        // "/" drive becomes "" and matches no extra mount.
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
    // When "/" is listed more than once, the last entry wins.
    bool fromList = false;
    for (const MountedVolume& v : volumes) {
        if (v.RootPath == u"/") {
            root = v;
            fromList = true;
        }
    }
    // Under an override, root keeps its default (no name, display name "/"), so tests never read
    // the platform.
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
    // Mount roots apply only together with an override; restoring the platform's list clears them.
    g_mountRoots = g_override ? std::move(mountRoots) : std::vector<CWString>();
}
