#pragma once
// The main-window tests on a real X server (Xvfb, xcb): the window shown and
// painted once, a capture of what the server shows written as an artifact,
// and the colour at a point of a control in such a capture.

#include "base/ui/Application.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/ScreenCapture.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace mainwindow_test {

class RealXWindowTest : public MainWindowTest {
protected:
    // Makes the main window with the panels asked for, shows it and waits
    // for its first frame. A result, not assertions inside: the test stops
    // at ASSERT_TRUE(...) instead of going on with a window never shown.
    [[nodiscard]] testing::AssertionResult ShowMainWindowAndWaitForFirstPaint(bool renamePanel, bool filterPanel) {
        DisplayScale = rg_ui::QueryDisplayScale();
        window = std::make_unique<rg_ZhuChuangKouLei>();
        window->RenamePanelShown = renamePanel ? 1 : 0;
        window->FilterPanelShown = filterPanel ? 1 : 0;
        if (!window->CreateForm()) {
            return testing::AssertionFailure() << "the main window was not created";
        }
        bool painted = false;
        rg_ui::CallAfterFirstPaint(*window, [&painted] { painted = true; });
        window->Show();
        if (!WaitWithMessagesUntil([&] { return painted; }, 20000)) {
            return testing::AssertionFailure() << "no first paint";
        }
        // Children paint in the same frame; let late ones (fonts, icons) land too.
        WaitWithMessagesUntil([] { return false; }, 200);
        return testing::AssertionSuccess();
    }

    // The window as the server shows it, also written to the artifacts folder.
    rg_WeiTuDuiXiangLei Capture(const std::string& name) {
        rg_WeiTuDuiXiangLei image = rg_ui::GrabScreenImage(*window);
        const std::filesystem::path out = RG_ARTIFACT_DIR;
        std::filesystem::create_directories(out);
        const std::vector<std::uint8_t> png = image.ToPng();
        std::ofstream(out / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return image;
    }

    // The colour at (x, y) of a control, in a capture of its form.
    static COLORREF At(const rg_WeiTuDuiXiangLei& image, const CWinControl& control, int x, int y) {
        int left = x, top = y;
        for (const CWinControl* c = &control; c && c->IsChildWindow(); c = c->GetParentControl()) {
            left += c->GetLeft();
            top += c->GetTop();
        }
        return image.GetPixelColour(left, top);
    }
};

} // namespace mainwindow_test
