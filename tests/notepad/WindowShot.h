#pragma once
// What the user sees of a window on the X server: its client area grabbed
// from the screen and kept as a build artifact.

#include "base/ui/CWinControl.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QString>

#include <filesystem>
#include <string>

namespace notepad_test {

// False when nothing could be grabbed or written.
inline bool KeepWindowShot(const CWinControl& window, const std::filesystem::path& folder, const std::string& name) {
    int left = 0;
    int top = 0;
    window.ClientToScreen(left, top);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, left, top, window.GetClientWidth(), window.GetClientHeight())
                            .toImage();
    std::filesystem::create_directories(folder);
    return !shot.isNull() && shot.save(QString::fromStdString((folder / name).string()));
}

} // namespace notepad_test
