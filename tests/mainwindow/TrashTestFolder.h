#pragma once
// A temporary folder whose HOME and XDG_DATA_HOME lie inside it, so the
// desktop trash is a folder of the test ("home/.local/share/Trash") on the
// same file system as the test's files. The trash can be made to refuse.

#include "tests/core/FileTestFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

class TrashTestFolder : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        Keep("HOME", m_home);
        Keep("XDG_DATA_HOME", m_dataHome);
        MakeFolder("home/.local/share");
        setenv("HOME", Native("home").c_str(), 1);
        setenv("XDG_DATA_HOME", Native("home/.local/share").c_str(), 1);
    }
    void TearDown() override {
        Restore("HOME", m_home);
        Restore("XDG_DATA_HOME", m_dataHome);
        FileTestFolder::TearDown();
    }

    static constexpr const char* kTrash = "home/.local/share/Trash";
    bool InTrash(const std::string& name) const {
        return Exists(std::string(kTrash) + "/files/" + name) &&
               Exists(std::string(kTrash) + "/info/" + name + ".trashinfo");
    }
    std::string ReadTrashed(const std::string& name) const { return Read(std::string(kTrash) + "/files/" + name); }
    // A plain file where the trash folder should be: every trash move fails,
    // also for root, who passes every permission check.
    void BreakTrash() {
        if (Exists(kTrash)) {
            std::filesystem::rename(Native(kTrash), Native(std::string(kTrash) + ".used"));
        }
        MakeFile(kTrash, "not a folder");
    }

private:
    static void Keep(const char* name, std::optional<std::string>& kept) {
        if (const char* value = std::getenv(name)) {
            kept = value;
        }
    }
    static void Restore(const char* name, const std::optional<std::string>& kept) {
        if (kept) {
            setenv(name, kept->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::optional<std::string> m_home;
    std::optional<std::string> m_dataHome;
};
