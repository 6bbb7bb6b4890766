#pragma once
// A directory tree in a plain form over a temporary world: HOME with
// Desktop and Documents, XDG folders, a program folder, a faked drive list
// (the system drive, a "Data" stick and the "Work" drive "data", both
// mounted below the temporary folder), and an empty directory-tree section
// in the settings.

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/MountedVolumes.h"
#include "base/ui/CWinForm.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/SettingsKeys.h"
#include "lists/rg_QiaolunMuLuShuKuang1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace directory_tree_test {

inline constexpr int kDeadlineMs = 10000;

class HostForm : public CWinForm {
public:
    int DesignedWidth() const override { return 420; }
    int DesignedHeight() const override { return 560; }
};

// The temporary world; restores the seams and variables it changed.
class World {
public:
    World() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-dirtree-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp";
        }
        root = pattern;
        for (const char* folder :
             {"home/Desktop", "home/Documents", "home/.config", "home/.local/share", "program", "media", "data"}) {
            std::filesystem::create_directories(root + "/" + folder);
        }
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
        SetProgramFolderForTests(Path("program"));

        MountedVolume system;
        system.RootPath = CWString(u"/");
        system.DisplayName = CWString(u"/");
        system.FileSystemType = CWString(u"overlay");
        system.Valid = system.Ready = true;
        MountedVolume stick = Volume("media/stick", u"Data", u"vfat");
        // "data" is a drive of its own, so the tree reaches it without listing
        // the folders above the world: the shared temporary folder may hold
        // anything, and as many entries as it likes.
        MountedVolume work = Volume("data", u"Work", u"ext4");
        SetMountedVolumesForTests(std::vector<MountedVolume>{system, stick, work}, {Path()});
        ClearSettings();
    }
    ~World() {
        ClearSettings();
        SetMountedVolumesForTests(std::nullopt);
        SetProgramFolderForTests(CWString());
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void ClearSettings() {
        DeleteSetting(CWString(u"目录树"), CWString());
        DeleteSetting(CWString(u"目录树_收藏夹"), CWString());
    }

    MountedVolume Volume(const std::string& folder, const char16_t* name, const char16_t* type) const {
        std::filesystem::create_directories(Native(folder));
        MountedVolume v;
        v.RootPath = Path(folder);
        v.Name = CWString(name);
        v.DisplayName = Path(folder);
        v.FileSystemType = CWString(type);
        v.Valid = v.Ready = true;
        return v;
    }

    std::string Native(const std::string& name) const { return name.empty() ? root : root + "/" + name; }
    CWString Path(const std::string& name = {}) const { return NativeToPath(Native(name)); }
    // With the trailing "/" that folder nodes' paths carry.
    CWString FolderPath(const std::string& name) const { return Path(name) + u"/"; }
    void Folder(const std::string& name) const { std::filesystem::create_directories(Native(name)); }
    void File(const std::string& name) const {
        std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
        std::ofstream(Native(name)) << "x";
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Native(name)); }

    std::string root;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Node helpers over a tree box.
inline std::vector<int> ChildrenOf(rg_QiaolunShuXingKuang& box, int parent) {
    rg_ZhengShuShuZuLei indices;
    box.GetNodesAtLevel(-1, indices, TreeNodeStore::NoBounds(), parent);
    return {indices.begin(), indices.end()};
}

inline std::vector<std::string> ChildTexts(rg_QiaolunShuXingKuang& box, int parent) {
    std::vector<std::string> texts;
    for (int node : ChildrenOf(box, parent)) {
        texts.push_back(box.GetNodeText(node).ToUtf8());
    }
    return texts;
}

inline int ChildNamed(rg_QiaolunShuXingKuang& box, int parent, std::u16string_view text) {
    for (int node : ChildrenOf(box, parent)) {
        if (box.GetNodeText(node) == text) {
            return node;
        }
    }
    return -1;
}

} // namespace directory_tree_test
