// The README's picture, made on a real X server (Xvfb, xcb) from what every
// user would see: the mounts are faked ("/" alone, none of the machine's),
// the special folders lie in the test's own home, and the list holds a
// folder of the desktop read through the directory mode's "读入", with the
// rename panel open. Written to the artifacts as readme_main_window.png
// (256 colours, three quarters of the size, small for the repository).
#include "base/MountedVolumes.h"
#include "base/ui/Application.h"
#include "base/ui/ScreenCapture.h"
#include "base/ui/WinDefs.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/mainwindow/RealXWindowTest.h"

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using mainwindow_test::RealXWindowTest;
namespace fs = std::filesystem;

class ReadmePicture : public RealXWindowTest {
protected:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        RealXWindowTest::SetUp();
        MountedVolume root;
        root.RootPath = CWString(u"/");
        root.FileSystemType = CWString(u"ext4");
        root.Valid = root.Ready = true;
        SetMountedVolumesForTests(std::vector<MountedVolume>{root});
    }
    void TearDown() override {
        RealXWindowTest::TearDown();
        SetMountedVolumesForTests(std::nullopt);
    }

    static void Click(rg_QiaolunAnNiu1& button) {
        const std::intptr_t at = MakeLParam(button.GetWidth() / 2, button.GetHeight() / 2);
        button.DisplayPainter.SendMessage(WM_MOUSEMOVE, 0, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, at);
    }
};

TEST_F(ReadmePicture, TheMainWindowWithTheRenamePanelAndAReadFolder) {
    const fs::path folder = home / "Desktop" / "旅行照片 2024";
    fs::create_directories(folder);
    const char* names[] = {"IMG_0412.jpg", "IMG_0413.jpg", "IMG_0415.jpg", "海边日落.jpg", "行程安排.txt",
                           "DSC_1024.JPG", "DSC_1025.JPG", "全家福.png",   "车票.pdf",     "视频_01.mp4"};
    int size = 1;
    for (const char* name : names)
        std::ofstream(folder / name, std::ios::binary) << std::string(std::size_t(size *= 3), 'x');
    ASSERT_TRUE(ShowMainWindowAndWaitForFirstPaint(true, false));
    reader_test::PrepareForReading(*window);
    window->TreeGoToPath(mainwindow_test::PathText(folder));
    Click(window->PathReadButton);
    ASSERT_TRUE(WaitWithMessagesUntil(
        [&] { return window->FileList.GetRowCount() == static_cast<int>(std::size(names)); }, 20000));
    // Nothing of this machine's own mounts in the tree.
    rg_QiaolunShuXingKuang& tree = window->DirectoryTree.TreeBox;
    for (int node = 0; node < tree.GetNodeCount(); ++node)
        for (const char16_t* hostPlace : {u"(/mnt", u"(/media", u"(/run/media"})
            EXPECT_EQ(tree.GetNodeText(node).Find(hostPlace), -1) << tree.GetNodeText(node).ToUtf8();
    WaitWithMessagesUntil([] { return false; }, 300);
    const rg_WeiTuDuiXiangLei shot = Capture("mainwindow_readme_full.png");
    const std::vector<std::uint8_t> png = shot.ToPng();
    QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    const fs::path out = fs::path(RG_ARTIFACT_DIR) / "readme_main_window.png";
    ASSERT_TRUE(image.scaledToWidth(image.width() * 3 / 4, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AutoColor)
                    .save(QString::fromStdString(out.string()), "PNG"));
}

} // namespace
