// Start-up: the program object made from its class record, the DLL commands
// resolved before anything else (one entry taken out through the table's
// seam), the start guard's boxes and exit codes, the settings read from the
// program folder, and a whole run that ends when the main window closes.
// Each test runs the application frame itself, so no shared application.
#include "base/DllCommandTable.h"
#include "base/ui/Application.h"
#include "base/ui/Dialogs.h"
#include "base/ui/ProgramFrame.h"
#include "lists/rg_QiaolunChaoLieKuangBiaoTouLie.h"
#include "mainwindow/rg_startup_class.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/ChildProcess.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

using mainwindow_test::MainWindowTest;
using mainwindow_test::ReadBytes;
namespace fs = std::filesystem;

int RunWith(const std::function<int(rg_startup_class&)>& start) {
    static int argc = 1;
    static char name[] = "yimingfang";
    static char* argv[] = {name, nullptr};
    return rg_ui::RunProgram(
        argc, argv, rg_startup_class::StaticClassInfo(),
        [&](CUserAppBase& program) { return start(static_cast<rg_startup_class&>(program)); },
        MainWindowDesignedSize());
}

class StartUp : public MainWindowTest {
protected:
    void TearDown() override {
        DllCommandTable::Program().RestoreDefaults();
        MainWindowTest::TearDown();
    }
};

TEST_F(StartUp, AMissingDllCommandEndsTheStartBeforeAnythingElse) {
    struct Row {
        const char* name;
        std::function<void(DllCommandTable&)> takeOut;
        std::u16string description;
    };
    const Row rows[] = {
        {"function", [](DllCommandTable& t) { t.Unregister(u"User32.dll", u"SetTimer"); },
         u"在外部动态链接库\"User32.dll\"中未找到所需要的输出函数\"SetTimer\"!"},
        {"library", [](DllCommandTable& t) { t.UnregisterDll(u"psapi.dll"); },
         u"载入运行时所需要的外部动态链接库文件\"Psapi.dll\"失败!"},
    };
    WriteSettingsText(SettingsPath(), u"[主界面]\r\n筛选面板=真\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DllCommandTable::Program().RestoreDefaults();
        row.takeOut(DllCommandTable::Program());
        SettingsStore.Reset();
        bool madeWindow = true;
        const int code = RunWith([&](rg_startup_class& program) {
            const int result = RunProgramStart(program);
            madeWindow = program.MainWindow.HasWindow();
            return result;
        });
        EXPECT_EQ(code, -1);
        EXPECT_FALSE(madeWindow);
        EXPECT_TRUE(SettingsStore.FilePath.IsEmpty()) << "no settings are read";
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text.ToU16(), u"俘获到异常,代码值为: -1, 描述为: " + row.description);
        EXPECT_EQ(boxes[0].Caption, u"运行时异常");
        EXPECT_EQ(boxes[0].Type, MB_OK | MB_ICONERROR);
    }
}

TEST_F(StartUp, OtherExceptionsGetTheGeneralBox) {
    EXPECT_EQ(OnUnhandledException(std::runtime_error("x")), -1);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, u"程序在运行时抛出了未被管理的异常");
    EXPECT_EQ(boxes[0].Caption, u"运行时异常");
    EXPECT_EQ(boxes[0].Type, 16u);
}

// Screens for a run: the offscreen platform with one screen of the given size
// (configfile), and Qt's own scale factor.
class ScreenOfSize {
public:
    ScreenOfSize(const fs::path& folder, int width, int height, const char* qtScale) {
        const fs::path config = folder / "screen.json";
        std::ofstream(config) << R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": )" << width << R"(, "height": )"
                              << height << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        if (qtScale)
            setenv("QT_SCALE_FACTOR", qtScale, 1);
    }
    ~ScreenOfSize() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("QT_SCALE_FACTOR");
    }
};

// The designed 1280 x 720 where it fits; on a smaller work area (Qt's scale 2
// on 1920 x 1080 leaves 960 x 540) the layout scale steps down by 0.05 until
// the window and a frame fit, and the window is centred, never above or left
// of the work area.
TEST_F(StartUp, TheMainWindowFitsTheWorkAreaOfItsScreen) {
    struct Row {
        const char* name;
        int screenWidth, screenHeight;
        const char* qtScale;
        int areaWidth, areaHeight; // logical pixels
        int clientWidth, clientHeight;
    };
    const Row rows[] = {
        {"1920 x 1080", 1920, 1080, nullptr, 1920, 1080, 1280, 720},
        {"1920 x 1080 at Qt scale 2", 1920, 1080, "2", 960, 540, 832, 468},      // 0.65
        {"1366 x 768 at Qt scale 1.25", 1366, 768, "1.25", 1093, 614, 960, 540}, // 0.75
        {"800 x 600", 800, 600, nullptr, 800, 600, 768, 432},                    // 0.6
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScreenOfSize screen(base, row.screenWidth, row.screenHeight, row.qtScale);
        int clientWidth = 0, clientHeight = 0, left = 0, top = 0, minWidth = 0;
        RunWith([&](rg_startup_class& program) {
            const int result = RunProgramStart(program);
            rg_ZhuChuangKouLei& window = program.MainWindow;
            clientWidth = window.GetClientWidth();
            clientHeight = window.GetClientHeight();
            left = window.GetLeft();
            top = window.GetTop();
            minWidth = window.MinimumClientWidth();
            window.PostMessage(WM_CLOSE);
            return result;
        });
        EXPECT_EQ(clientWidth, row.clientWidth);
        EXPECT_EQ(clientHeight, row.clientHeight);
        EXPECT_LE(minWidth, clientWidth) << "the least size fits too";
        EXPECT_EQ(left, (row.areaWidth - row.clientWidth) / 2);
        EXPECT_EQ(top, (row.areaHeight - row.clientHeight) / 2);
    }
}

TEST_F(StartUp, AWholeRunStartsCentredAndSavesWhenTheWindowCloses) {
    ScreenOfSize screen(base, 1920, 1080, nullptr);
    WriteSettingsText(SettingsPath(), u"[主界面]\r\n首列宽度=210\r\n");
    SettingsStore.Reset();
    ProductName = CWString();
    int clientWidth = 0, clientHeight = 0, left = 0, top = 0, columnWidth = 0, screenWidth = 0, screenHeight = 0;
    bool isMain = false;
    const int code = RunWith([&](rg_startup_class& program) {
        const int result = RunProgramStart(program);
        rg_ZhuChuangKouLei& window = program.MainWindow;
        isMain = rg_ui::CApplication::Instance()->GetMainWindow() == &window && MainWindowPointer == &window;
        clientWidth = window.GetClientWidth();
        clientHeight = window.GetClientHeight();
        left = window.GetLeft();
        top = window.GetTop();
        columnWidth = window.FileList.GetColumn(0)->Width;
        GetPrimaryScreenSize(screenWidth, screenHeight);
        window.PostMessage(WM_CLOSE); // the loop ends once it arrives
        return result;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(isMain);
    EXPECT_EQ(ProductName, u"巧纶·易名坊");
    EXPECT_FALSE(AboutText.IsEmpty());
    EXPECT_EQ(clientWidth, 1280);
    EXPECT_EQ(clientHeight, 720);
    // The offscreen screen has no panels: its work area is the whole screen.
    EXPECT_EQ(left, (screenWidth - 1280) / 2);
    EXPECT_EQ(top, (screenHeight - 720) / 2);
    EXPECT_EQ(columnWidth, 210);
    EXPECT_EQ(rg_ui::GetProgramObject(), nullptr) << "deleted after the run";
    LoadSettings();
    SettingsStore.CurrentSection = CWString(u"主界面");
    EXPECT_EQ(SettingsStore.GetInt(CWString(u"首列宽度"), -1), 210);
    EXPECT_TRUE(SettingsStore.GetText(CWString(u"目录树默认路径")).StartsWith(mainwindow_test::PathText(home).View()))
        << SettingsStore.GetText(CWString(u"目录树默认路径")).ToUtf8() << " home " << home;
}

// A settings file larger than the memory the program has (a hole after its
// first line, 1 GiB against 768 MiB of address space) is said at start with
// its reason; the program runs with its defaults, and neither the close nor
// its save writes over the file.
TEST_F(StartUp, ASettingsFileTooLargeForMemoryIsSaidAndKept) {
    WriteSettingsText(SettingsPath(), u"\uFEFF[主界面]\r\n首列宽度=210\r\n");
    const std::string firstLine = ReadBytes(SettingsPath());
    MakeSparseFile(SettingsPath(), std::uintmax_t{1} << 30, firstLine);
    struct stat before {};
    ASSERT_EQ(stat(SettingsPath().c_str(), &before), 0);
    SettingsStore.Reset();
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{768} << 20, [&] {
        bool madeWindow = false;
        int columnWidth = 0;
        const int code = RunWith([&](rg_startup_class& program) {
            const int result = RunProgramStart(program);
            madeWindow = program.MainWindow.HasWindow();
            columnWidth = program.MainWindow.FileList.GetColumn(0)->Width;
            program.MainWindow.FileList.SetColumnWidth(0, 333, 0); // a change the close would save
            program.MainWindow.PostMessage(WM_CLOSE);
            return result;
        });
        std::string report = "exit " + std::to_string(code) + (madeWindow ? ", window" : ", no window") +
                             (columnWidth == 210 ? ", the file's width" : ", the default width") + "\n";
        for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
            report += box.Caption.ToUtf8() + " " + std::to_string(box.Type) + ": " + box.Text.ToUtf8() + "\n";
        }
        return report;
    });
    EXPECT_TRUE(run.Exited) << "the program ended by signal " << run.Signal;
    EXPECT_EQ(run.ExitCode, 0);
    const std::string shown = SettingsPath().string();
    EXPECT_EQ(run.Report, "exit 0, window, the default width\n"
                          "信息: 48: 设置文件读入失败（文件太大），本次以默认设置运行，设置不会保存到这个文件：\r\n" +
                              shown +
                              "\n"
                              "信息: 48: 以下文件保存失败，本次的设置没有保存下来：\r\n" +
                              shown + "\r\n\n");
    struct stat after {};
    ASSERT_EQ(stat(SettingsPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    std::ifstream in(SettingsPath(), std::ios::binary);
    std::string start(firstLine.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, firstLine);
}

// One run through the start and the close: the column width the start gave
// the window (then changed, so that the close has something to save), and the
// boxes said, caption, type and text, one a line.
struct SettingsRun {
    int columnWidth = 0;
    std::string boxes;
};

SettingsRun StartChangeAndClose() {
    SettingsStore.Reset();
    SettingsRun run;
    const int code = RunWith([&](rg_startup_class& program) {
        const int result = RunProgramStart(program);
        run.columnWidth = program.MainWindow.FileList.GetColumn(0)->Width;
        program.MainWindow.FileList.SetColumnWidth(0, 333, 0);
        program.MainWindow.PostMessage(WM_CLOSE);
        return result;
    });
    EXPECT_EQ(code, 0);
    for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes())
        run.boxes += box.Caption.ToUtf8() + " " + std::to_string(box.Type) + ": " + box.Text.ToUtf8() + "\n";
    return run;
}

// A settings file that does not read wholly (a NUL in a value before a
// section of the user's own, bytes that are no text) is said at start with
// its reason; the program runs with its defaults, and the close leaves every
// byte of the file as it was.
TEST_F(StartUp, ASettingsFileThatDoesNotReadWhollyIsSaidAndKept) {
    std::u16string favourites = u"[目录树_收藏夹]\r\n";
    for (int i = 0; i < 200; ++i)
        favourites += u"/home/u/照片/" + CWString::FromUtf8(std::to_string(i)).ToU16() + u"=1\r\n";
    const auto utf16 = [](std::u16string_view text) {
        std::string bytes;
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    struct Row {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Row rows[] = {
        {"UTF-16LE, a NUL in a value",
         "\xFF\xFE" + utf16(u"[主界面]\r\n关键词=ab") + std::string(2, '\0') +
             utf16(u"cd\r\n首列宽度=210\r\n[我的分组]\r\n键=值\r\n" + favourites),
         "文件中有空字符"},
        {"UTF-8, a broken sequence",
         CWString(u"[主界面]\r\n首列宽度=210\r\n关键词=").ToUtf8() + "\xE7\x85\r\n" +
             CWString(u"[我的分组]\r\n键=值\r\n" + favourites).ToUtf8(),
         "文件中有不是 UTF-8 编码的字节"},
    };
    const std::string shown = SettingsPath().string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(SettingsPath());
        std::ofstream(SettingsPath(), std::ios::binary) << row.bytes;
        struct stat before {};
        ASSERT_EQ(stat(SettingsPath().c_str(), &before), 0);
        const SettingsRun run = StartChangeAndClose();
        EXPECT_NE(run.columnWidth, 210) << "the defaults";
        EXPECT_EQ(run.boxes, "信息: 48: 设置文件读入失败（" + row.reason +
                                 "），本次以默认设置运行，设置不会保存到这个文件：\r\n" + shown +
                                 "\n"
                                 "信息: 48: 以下文件保存失败，本次的设置没有保存下来：\r\n" +
                                 shown + "\r\n\n");
        struct stat after {};
        ASSERT_EQ(stat(SettingsPath().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_TRUE(ReadBytes(SettingsPath()) == row.bytes) << "the file's bytes changed";
    }
}

// The same settings saved by a text editor as UTF-8, with or without its
// mark, and edited by hand (comments, blank lines, blanks around a section
// name), read with every key; the close writes them back as UTF-8 with the
// mark they had, every line of the user's in its place, only the changed
// value's line differing, the user's own section and every favourite kept.
TEST_F(StartUp, AUtf8SettingsFileReadsWithEveryKeyAndKeepsThemAtClose) {
    std::vector<std::u16string> lines = {u"; 我的设置",  u"",      u"[主界面]",       u"# 列宽", u"首列宽度=210", u"",
                                         u"[我的分组] ", u"键=值", u"[目录树_收藏夹]"};
    for (int i = 0; i < 200; ++i)
        lines.push_back(u"/home/u/照片/" + CWString::FromUtf8(std::to_string(i)).ToU16() + u"=1");
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(mark.empty() ? "without mark" : "with mark");
        fs::remove(SettingsPath());
        std::ofstream(SettingsPath(), std::ios::binary) << mark << CWString(text).ToUtf8();
        const SettingsRun run = StartChangeAndClose();
        EXPECT_EQ(run.columnWidth, 210);
        EXPECT_EQ(run.boxes, "");
        const std::string written = ReadBytes(SettingsPath());
        ASSERT_EQ(written.substr(0, mark.size()), mark) << "UTF-8 as it was";
        ASSERT_NE(written.substr(0, 2), "\xFF\xFE");
        const std::u16string saved = CWString::FromUtf8(written.substr(mark.size())).ToU16();
        // The user's lines in order; the program's new keys may come between.
        std::size_t at = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::u16string wanted = (lines[i] == u"首列宽度=210" ? u"首列宽度=333" : lines[i]) + u"\r\n";
            if (i < 3) {
                EXPECT_EQ(saved.compare(at, wanted.size(), wanted), 0)
                    << "the lines before the first section stay first";
            }
            // A whole line: at the start or after a line end.
            while ((at = saved.find(wanted, at)) != std::u16string::npos && at != 0 && saved[at - 1] != u'\n')
                ++at;
            ASSERT_NE(at, std::u16string::npos) << CWString(lines[i]).ToUtf8() << " is kept in its place";
            at += wanted.size();
        }
        LoadSettings();
        EXPECT_TRUE(SettingsStore.LoadFailure().Ok());
        EXPECT_EQ(SettingsStore.GetValue(u"主界面", u"首列宽度", u"?"), u"333");
        EXPECT_EQ(SettingsStore.GetValue(u"我的分组", u"键", u"?"), u"值");
        int favourites = 0;
        for (int i = 0; i < 200; ++i)
            favourites += SettingsStore.GetValue(
                              u"目录树_收藏夹", u"/home/u/照片/" + CWString::FromUtf8(std::to_string(i)), u"?") == u"1";
        EXPECT_EQ(favourites, 200);
    }
}

// A read holds a folder open for each level it is in. Where the session
// starts with the usual soft limit of 1,024 open files and a higher hard
// one, the program's start raises the soft limit, and a read of a chain
// 1,500 folders deep lists the file of every level, each folder entered.
TEST_F(StartUp, AReadOfAChain1500FoldersDeepListsEveryLevelAtTheUsualSoftLimit) {
    const fs::path chain = base / "chain";
    fs::create_directories(chain);
    ASSERT_TRUE(reader_test::MakeFolderChain(chain.string(), 1500));
    const std::optional<std::string> said = test_support::RunBounded(
        [&] {
            const struct rlimit usual { 1024, 4096 };
            if (setrlimit(RLIMIT_NOFILE, &usual) != 0)
                return std::string("the limits could not be set");
            std::string report;
            RunWith([&](rg_startup_class& program) {
                const int result = RunProgramStart(program);
                rg_ZhuChuangKouLei& window = program.MainWindow;
                rg_ui::seams::TakeRecordedMessageBoxes();
                window.FilterPanelShown = 1;
                window.WalkDepthCombo.SelectIndex(1); // every level below
                rg_ui::seams::ScriptFileDialogAnswers({{mainwindow_test::PathText(chain)}});
                window.StartReadButton.Clicked.Fire(&window.StartReadButton);
                report = std::to_string(window.FileList.GetRowCount()) + " rows, " + window.GetCaption().ToUtf8();
                for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes())
                    report += "\nbox: " + box.Text.ToUtf8();
                window.PostMessage(WM_CLOSE);
                return result;
            });
            return report;
        },
        std::chrono::minutes(5));
    ASSERT_TRUE(said.has_value());
    EXPECT_TRUE(said->starts_with("1500 rows, ")) << *said;
    EXPECT_NE(said->find("读入结束。耗时 "), std::string::npos) << *said;
    EXPECT_EQ(said->find("无法进入"), std::string::npos) << *said;
    EXPECT_EQ(said->find("\nbox: "), std::string::npos) << *said;
}

TEST_F(StartUp, AClassRecordThatMakesNoProgramObjectEndsAtOnce) {
    static int argc = 1;
    static char name[] = "yimingfang";
    static char* argv[] = {name, nullptr};
    bool started = false;
    const int code = rg_ui::RunProgram(argc, argv, CBaseObject::StaticClassInfo(), [&](CUserAppBase&) {
        started = true;
        return 1;
    });
    EXPECT_EQ(code, rg_ui::kExitNotAProgram);
    EXPECT_FALSE(started);
}

} // namespace
