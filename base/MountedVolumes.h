#pragma once
// The "drives" of the computer: "/" always, then the mounted file systems
// under /media, /mnt and /run/media that are valid and ready. Pseudo file
// systems and mount points that are not folders are never drives.

#include "base/CWString.h"

#include <optional>
#include <vector>

// One mounted file system as the platform reports it.
struct MountedVolume {
    CWString RootPath;    // the mount point, without a trailing "/" (except "/")
    CWString Name;        // the volume label; may be empty
    CWString DisplayName; // what the platform shows when there is no label
    CWString FileSystemType;
    bool Valid = false;
    bool Ready = false;
};

// A drive of the directory tree.
struct DriveRoot {
    CWString Path;    // mount point + "/" ("/" for the system drive)
    CWString Caption; // label (else display name) + " (" + mount point + ")"
    bool IsSystem = false;
};

// Every mounted file system, as the mount table (/proc/self/mountinfo) lists
// it, FUSE mounts of any source included; labels where Qt knows them.
std::vector<MountedVolume> GetMountedVolumes();
// "/" first, then the removable and extra mounts in the platform's order.
std::vector<DriveRoot> ListDriveRoots();
// The drive list from a given volume list (what ListDriveRoots does with the
// platform's; `root` describes "/"). A drive's mount point lies below one of
// `mountRoots` (empty: /media, /mnt and /run/media).
std::vector<DriveRoot> DriveRootsFromVolumes(const MountedVolume& root, const std::vector<MountedVolume>& volumes,
                                             const std::vector<CWString>& mountRoots = {});

// Test seam: the volumes GetMountedVolumes reports ("/" included when
// listed) and the folders drives are mounted below (empty: the usual ones);
// nullopt restores the platform's.
void SetMountedVolumesForTests(std::optional<std::vector<MountedVolume>> volumes,
                               std::vector<CWString> mountRoots = {});
