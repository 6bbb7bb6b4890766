#pragma once
// The application object: owns Qt's application for the run, sets
// DisplayScale, runs the message loop until the main window closes, and
// pre-translates keyboard and mouse messages: from the target window up
// through its parents, each window marked with kContainerMark is sent
// kPreTranslateMessage with the message record (lParam points to it); a reply
// of kContainerMark means handled and the message goes no further.

#include "base/ui/WinDefs.h"

#include <functional>
#include <memory>

class CWinForm;

namespace rg_ui {

class CApplication {
public:
    // The program's hooks (the program object's message pre-filter, idle
    // work and exit).
    struct Hooks {
        // Called for every input and posted message before the
        // pre-translation; 0 consumes it, any other value lets it go on.
        std::function<int(const WindowMessage&)> PreFilter;
        // Called when the loop is about to wait; the argument counts the calls
        // since the last message. Its result is not used.
        std::function<int(int)> Idle;
        // Called once when Run ends.
        std::function<void()> Exit;
    };

    // Makes Qt's application (argc and argv must outlive the object) and sets
    // DisplayScale. One per process.
    CApplication(int& argc, char** argv);
    ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The one application object, or nullptr.
    static CApplication* Instance() noexcept;

    void SetHooks(Hooks hooks);
    // The form whose closing ends the loop.
    void SetMainWindow(CWinForm* form) noexcept;
    CWinForm* GetMainWindow() const noexcept;
    // Runs the loop until the main window closes or Quit is called; the exit
    // code. Returns at once when there is no main window with a window.
    int Run();
    void Quit(int exitCode = 0);

    // Notes from the window layer.
    void OnFormWindowDestroyed(CWinForm* form);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The screen's logical DPI / 96, at least 1.0 (1.0 without a screen).
double QueryDisplayScale();
// Sets DisplayScale from the screen (QueryDisplayScale), undoing an earlier
// run's FitDisplayScaleToWorkArea; CApplication does this on its own.
void SetScreenDisplayScale(double scale);

// Loads Qt's own Chinese texts (qtbase_zh_CN) and makes Chinese the default
// locale, so standard buttons and dialogs read 确定/取消/是/否; CApplication
// does this on its own. False when the translation file is missing.
bool InstallQtTranslations();

// Installs the pre-translation on an application the caller made itself
// (tests); CApplication does this on its own.
void InstallMessagePreTranslation();

} // namespace rg_ui
