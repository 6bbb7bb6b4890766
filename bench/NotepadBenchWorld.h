#pragma once
// What a bench of the notepad's window needs before its QApplication: an X
// server of its own, a screen reader's AT-SPI bus when asked for, and a
// program folder of its own that holds the page.

#include "base/CWString.h"
#include "base/KnownFolders.h"
#include "base/ui/UiSeams.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/XvfbServer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

class NotepadBenchWorld {
public:
    // False, with the reason on stderr, when the server, the bus or the
    // folder cannot be had.
    bool Start(const std::string& name, bool reader) {
        m_server = std::make_unique<XvfbServer>();
        if (!m_server->IsRunning()) {
            std::fprintf(stderr, "no X server: %s\n", m_server->Error().c_str());
            return false;
        }
        if (reader) {
            m_bus = std::make_unique<test_support::AccessibilityBus>();
            if (!m_bus->IsRunning()) {
                std::fprintf(stderr, "no accessibility bus: %s\n", m_bus->Error().c_str());
                return false;
            }
        }
        m_folder = "/tmp/" + name + "_XXXXXX";
        if (mkdtemp(m_folder.data()) == nullptr) {
            std::perror("mkdtemp");
            m_folder.clear();
            return false;
        }
        SetProgramFolderForTests(CWString::FromUtf8(m_folder));
        rg_ui::seams::ScriptMessageBoxAnswers({});
        return true;
    }
    // The page written into the folder; its path.
    std::string WritePage(const std::string& bytes) const {
        const std::string path = m_folder + "/page.txt";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The folder goes, then the bus and the server (a window still open is
    // the caller's business).
    void End() {
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
            m_folder.clear();
        }
        m_bus.reset();
        m_server.reset();
    }
    ~NotepadBenchWorld() { End(); }

private:
    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<test_support::AccessibilityBus> m_bus;
    std::string m_folder;
};
