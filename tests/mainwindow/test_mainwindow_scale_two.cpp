// The whole program started at Qt's scale 2 on a 1920 x 1080 screen (960 x
// 540 logical pixels, so start-up lowers the layout scale to fit): the
// lengths the windows' objects scale while they are built are at the scale
// they are drawn at, the file list's "大小" header is whole, the directory
// tree's expand and collapse marks differ, and the notepad's line-number
// margin holds its widest numbers. Runs the application frame itself, as
// main() does.
#include "base/ui/Application.h"
#include "base/ui/ProgramFrame.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "controls/TextMeasure.h"
#include "lists/GridLayout.h"
#include "lists/TreeLayout.h"
#include "lists/rg_QiaolunChaoLieKuangBiaoTouLie.h"
#include "mainwindow/rg_startup_class.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr unsigned SCI_GETMARGINWIDTHN = 2243;

int RunWith(const std::function<int(rg_startup_class&)>& start) {
    static int argc = 1;
    static char name[] = "yimingfang";
    static char* argv[] = {name, nullptr};
    return rg_ui::RunProgram(
        argc, argv, rg_startup_class::StaticClassInfo(),
        [&](CUserAppBase& program) { return start(static_cast<rg_startup_class&>(program)); },
        MainWindowDesignedSize());
}

// The offscreen platform with one 1920 x 1080 screen at 96 dpi, and Qt's
// own scale factor 2.
class QtScaleTwo {
public:
    explicit QtScaleTwo(const fs::path& folder) {
        const fs::path config = folder / "screen.json";
        std::ofstream(config) << R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1920, "height": 1080, )"
                              << R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        setenv("QT_SCALE_FACTOR", "2", 1);
        DpiFactor = 0.0; // taken from the display scale of this run
    }
    ~QtScaleTwo() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("QT_SCALE_FACTOR");
        rg_ui::SetScreenDisplayScale(1.0);
        DpiFactor = 0.0;
    }
};

using Mark = std::vector<COLORREF>;

// The expand mark of painted row `row` of a tree box, pixel by pixel.
Mark MarkOf(const rg_QiaolunShuXingKuang& tree, int row) {
    const int pitch = tree.RowSpacing + tree.RowHeight;
    const int top = tree_layout::CentredTop(tree_layout::RowTop(row, pitch, tree.Gap), tree.RowHeight, tree.GlyphSize);
    const int left = tree.GlyphLefts.GetAt(row);
    Mark mark;
    for (int y = 0; y < tree.GlyphSize; ++y) {
        for (int x = 0; x < tree.GlyphSize; ++x) {
            mark.push_back(tree.Canvas.GetPixel(left + x, top + y));
        }
    }
    return mark;
}

class ScaleTwo : public mainwindow_test::MainWindowTest {};

TEST_F(ScaleTwo, AStartAtQtScaleTwoDrawsItsPartsAtTheLoweredScale) {
    QtScaleTwo screen(base);
    double scale = 0;
    int margin = 0, checkBoxSize = 0;
    CWString title;
    int truncated = -1, room = 0, titleWidth = 0;
    std::vector<Mark> expanded, collapsed;
    int numberMargin = 0, widestNumber = 0;
    const int code = RunWith([&](rg_startup_class& program) {
        const int result = RunProgramStart(program);
        rg_ZhuChuangKouLei& window = program.MainWindow;
        PumpMessages();
        scale = DrawingScale();

        // The file list: its lengths at the drawing scale, and the title of
        // "大小" as its header paints it, beside its icon.
        rg_QiaolunChaoLieKuang1& list = window.FileList;
        margin = list.Margin;
        checkBoxSize = list.CheckBoxSize;
        list.PaintHeader(0, 1);
        title = list.GetColumn(1)->Title;
        const int left = list.Margin + list.HeaderIconSize + list.Margin;
        room = grid_layout::DrawnWidth(list.GetColumn(1)->Width, grid_layout::GridScale()) - list.Margin / 2 - left;
        titleWidth = MeasurePainterTextWidth(list.HeaderPainter, title, list.HeaderFont.Size);
        CWString shown = title;
        truncated = TruncateTextToWidth(list.HeaderPainter, shown, room, 0, list.HeaderFont.Size);

        // The directory tree's marks: "我的电脑" starts expanded, the rest collapsed.
        rg_QiaolunShuXingKuang& tree = window.DirectoryTree.TreeBox;
        WaitWithMessagesUntil([&] { return window.DirectoryTree.IsFilled == 1; }, 10000);
        tree.PaintNodes(-1);
        for (int row = 0; row < tree.PaintedRows.GetCount(); ++row) {
            if (tree.GlyphLefts.GetAt(row) == tree_layout::kNoPart)
                continue;
            const int state = tree.Store.GetNodeState(tree.PaintedRows.GetAt(row));
            (state >= 2 ? expanded : collapsed).push_back(MarkOf(tree, row));
        }
        // The notepad, with 123456 lines.
        if (rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window.GetNotepadWindow()) {
            PumpMessages();
            if (rg_QiaolunHuoHuaBianJiKuang1* editor = notepad->CurrentEditor()) {
                const std::string text(123455, '\n');
                editor->SendEditor(SCI_SETTEXT, 0, text.c_str());
                PumpMessages();
                numberMargin = static_cast<int>(editor->SendEditor(SCI_GETMARGINWIDTHN, 1));
                for (char digit = '0'; digit <= '9'; ++digit) {
                    const std::string number(6, digit);
                    widestNumber =
                        std::max(widestNumber,
                                 static_cast<int>(editor->SendEditor(SCI_TEXTWIDTH, STYLE_LINENUMBER, number.c_str())));
                }
                editor->SendEditor(SCI_SETSAVEPOINT); // closes without asking to save
            }
        }
#ifdef RG_ARTIFACT_DIR
        fs::create_directories(RG_ARTIFACT_DIR);
        const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(window).ToPng();
        std::ofstream(fs::path(RG_ARTIFACT_DIR) / "mainwindow_qt_scale2.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
#endif
        window.PostMessage(WM_CLOSE);
        return result;
    });
    EXPECT_EQ(code, 0);
    ASSERT_DOUBLE_EQ(scale, 0.65) << "960 x 540 logical pixels take the layout down to 0.65";
    EXPECT_EQ(margin, static_cast<int>(5 * scale)) << "the list's margin at the scale it is drawn at";
    EXPECT_EQ(checkBoxSize, static_cast<int>(15 * scale));
    EXPECT_EQ(title, u"大小");
    EXPECT_EQ(truncated, 0) << "\"大小\" is " << titleWidth << " wide, its room " << room;
    EXPECT_GE(room, titleWidth);
    ASSERT_FALSE(expanded.empty());
    ASSERT_FALSE(collapsed.empty());
    for (const Mark& plus : collapsed) {
        EXPECT_NE(plus, expanded.front()) << "expand and collapse marks look alike";
    }
    EXPECT_GT(numberMargin, widestNumber + 3) << "six digits " << widestNumber << " wide, margin " << numberMargin;
}

} // namespace
