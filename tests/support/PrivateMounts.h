#pragma once
// Mounts made by a test: another file system (a small tmpfs, also a "full
// disk") or a bind mount inside a folder. Such a test runs in a mount
// namespace of its own (registered with rg_add_mount_test), so its mounts are
// seen by nobody else and go away with the process; CI runs as root.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class PrivateMounts {
public:
    PrivateMounts() {
        struct stat own {
        }, parent{};
        // Never mount into the namespace of whoever started us (the machine's own).
        const std::string parentNs = "/proc/" + std::to_string(getppid()) + "/ns/mnt";
        m_private = stat("/proc/self/ns/mnt", &own) == 0 && stat(parentNs.c_str(), &parent) == 0 &&
                    (own.st_ino != parent.st_ino || own.st_dev != parent.st_dev);
        EXPECT_TRUE(m_private) << "run through ctest: the test needs a mount namespace of its own";
    }
    ~PrivateMounts() { UnmountAll(); }
    // Undoes every mount made here, the last first.
    void UnmountAll() {
        for (auto it = m_mounted.rbegin(); it != m_mounted.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        m_mounted.clear();
    }
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    // A tmpfs of `size` ("1m", "64k") at the existing folder `path`.
    bool Tmpfs(const std::string& path, const std::string& size = "4m") {
        return Mount("tmpfs", path, "tmpfs", 0, "size=" + size + ",mode=0777");
    }
    // A ramfs at the existing folder `path`: a file system that keeps no user attributes.
    bool Ramfs(const std::string& path) { return Mount("ramfs", path, "ramfs", 0, "mode=0777"); }
    // A new ext4 file system of `size` in the image file `image`, mounted
    // through a loop device at the existing folder `path` and open to every
    // user: a disk as most are, where a freed inode number goes to the next
    // entry made beside it. Its inodes have room for birth times (-I 256),
    // as a disk's do; with `inodeBytes` 128 they have none, as on old disks
    // and small images.
    bool Ext4(const std::string& image, const std::string& path, const std::string& size = "16M",
              int inodeBytes = 256) {
        if (!m_private)
            return false;
        const bool made =
            system(("truncate -s " + size + " '" + image + "' && mkfs.ext4 -q -F -I " + std::to_string(inodeBytes) +
                    " '" + image + "' >/dev/null 2>&1 && mount -t ext4 -o loop '" + image + "' '" + path + "'")
                       .c_str()) == 0;
        EXPECT_TRUE(made) << "ext4 image at " << path << " (mkfs.ext4 of e2fsprogs, a loop device)";
        if (!made)
            return false;
        m_mounted.push_back(path);
        const bool open = chmod(path.c_str(), 0777) == 0;
        EXPECT_TRUE(open) << "chmod " << path << ": " << std::strerror(errno);
        return open;
    }
    // The folder `from` seen again at the existing folder `to`.
    bool Bind(const std::string& from, const std::string& to) { return Mount(from, to, nullptr, MS_BIND, {}); }
    // The same, read-only: nothing may change there, root's acts included.
    bool ReadOnlyBind(const std::string& from, const std::string& to) {
        if (!Bind(from, to))
            return false;
        const bool ok = mount(nullptr, to.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        EXPECT_TRUE(ok) << "remount " << to << " read-only: " << std::strerror(errno);
        return ok;
    }

    // A bindfs view of the folder `from` at the existing folder `to`, open
    // to every user: a FUSE disk that keeps inode numbers, and shows neither
    // birth times nor generations.
    bool Bindfs(const std::string& from, const std::string& to) {
        if (!m_private)
            return false;
        const bool ok = system(("bindfs -o allow_other '" + from + "' '" + to + "' >/dev/null 2>&1").c_str()) == 0;
        EXPECT_TRUE(ok) << "bindfs of " << from << " at " << to << " (apt-get install bindfs)";
        if (ok)
            m_mounted.push_back(to);
        return ok;
    }

private:
    bool Mount(const std::string& source, const std::string& path, const char* type, unsigned long flags,
               const std::string& options) {
        if (!m_private)
            return false;
        const bool ok =
            mount(source.c_str(), path.c_str(), type, flags, options.empty() ? nullptr : options.c_str()) == 0;
        EXPECT_TRUE(ok) << "mount " << source << " at " << path << ": " << std::strerror(errno);
        if (ok)
            m_mounted.push_back(path);
        return ok;
    }

    bool m_private = false;
    std::vector<std::string> m_mounted;
};
