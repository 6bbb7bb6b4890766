#pragma once
// What the tool window tests share: a main window that is only a list of
// paths, the check that a window places its controls at the designed
// rectangles at each display scale, and screenshots written as artifacts.
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "controls/MainWindowAccess.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The main window as a tool window sees it: a list of paths.
class ListAccess final : public rg_MainWindowAccess {
public:
    explicit ListAccess(CWinForm& form) : m_form(form) {}
    CWinForm& MainForm() override { return m_form; }
    void GetListFilePaths(rg_QiaolunWenBenShuZuLei& paths) override {
        paths.Clear(static_cast<std::int32_t>(Paths.size()));
        for (const CWString& path : Paths)
            paths.Append(path);
    }
    CWinForm* GetNotepadForm() override { return nullptr; }
    std::vector<CWString> Paths;

private:
    CWinForm& m_form;
};

// A control and its designed rectangle.
struct DesignedPlace {
    const char* name;
    CWinControl& control;
    int left, top, width, height;
};

// Creates a `Form` at 1.0 and 1.5 and checks its designed size and the
// rectangles `places(form)` lists, each scaled.
template <typename Form, typename Places> void ExpectPlacedAtEachScale(int width, int height, Places places) {
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        DisplayScale = scale;
        Form scaled;
        ASSERT_TRUE(scaled.CreateForm());
        const auto at = [scale](int value) { return static_cast<int>(value * scale + 0.5); };
        EXPECT_EQ(scaled.DesignedWidth(), at(width));
        EXPECT_EQ(scaled.DesignedHeight(), at(height));
        for (const DesignedPlace& p : places(scaled)) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(p.control.GetLeft(), at(p.left));
            EXPECT_EQ(p.control.GetTop(), at(p.top));
            EXPECT_EQ(p.control.GetWidth(), at(p.width));
            EXPECT_EQ(p.control.GetHeight(), at(p.height));
        }
    }
    DisplayScale = 1.0;
}

// Writes `image` as `name` into `folder` (made when missing); the path written.
inline std::filesystem::path WritePngArtifact(const rg_WeiTuDuiXiangLei& image, const std::filesystem::path& folder,
                                              const std::string& name) {
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> png = image.ToPng();
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return folder / name;
}
