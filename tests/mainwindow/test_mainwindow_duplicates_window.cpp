// The duplicate comparison through the main window: the controls it reads,
// the rows and header of the file list, the read button's progress, the
// sample cache file in the program folder.
#include "tests/mainwindow/DuplicateTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include "base/GuiThread.h"
#include "core/rg_QiaolunXianChengChiLei.h"

namespace mainwindow_test {
namespace {

using duplicate_test::Words;

class DuplicateWindowTest : public MainWindowTest {
protected:
    CWString AddFile(const std::string& name, const std::string& bytes) {
        const fs::path path = base / "files" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        const CWString text = PathText(path);
        window->DuplicateCandidates.Add(text);
        return text;
    }
};

TEST_F(DuplicateWindowTest, TextCopiesBecomeOneGroupInTheFileList) {
    OpenWindow();
    const std::string text = "相似的文本 " + Words(80, 1);
    AddFile("a.txt", text);
    AddFile("other.txt", Words(80, 2));
    AddFile("copy.txt", text);
    window->DuplicateKind = 4;
    window->SimilarityCombo.SelectIndex(4); // "90%"
    window->DuplicateListingCombo.SelectIndex(1);
    window->CacheCombo.SelectIndex(0); // "文件"
    ASSERT_EQ(window->SimilarityCombo.GetDisplayedText().ToU16(), u"90%");
    // The read puts the column in before the walk.
    window->FileList.InsertColumn(3, CWString(u"特征值"), 200, 5);

    window->RunDuplicateComparison();

    rg_QiaolunChaoLieKuang1& list = window->FileList;
    ASSERT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetCellText(0, 0).ToU16(), u"a.txt");
    EXPECT_EQ(list.GetCellText(1, 0).ToU16(), u"copy.txt");
    CWString plain = CWString::FromUtf8(text);
    const CWString feature = CWString().AppendInt(rg_ZhuChuangKouLei::ComputeFeatureValue(plain));
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(list.GetCellText(row, 3), feature) << row;
        EXPECT_EQ(list.GetCellText(row, 5), PathText(base / "files")) << row;
    }
    EXPECT_EQ(list.GetColumnTitle(0).ToU16(), u"文件名 (2)");

    // The last reference taken was "other"; the bar is gone, the caption centred again.
    EXPECT_EQ(window->StartReadButton.GetCaption().ToU16(), u"文件队列(3:2) other");
    EXPECT_EQ(window->StartReadButton.Progress, 0);
    EXPECT_EQ(window->StartReadButton.Centred, 1);
    EXPECT_EQ(window->SampleCacheMode, 0);
    // "other" was sampled by the first reference and "copy" too: both in the cache file.
    EXPECT_EQ(fs::file_size(program / "历史缓存.txt") % 2, 0u);
    EXPECT_GT(fs::file_size(program / "历史缓存.txt"), 0u);
    EXPECT_TRUE(window->SampleCacheFile.IsEmpty());
    EXPECT_EQ(window->ComparisonPool.TargetThreads.load() + window->ComparisonPool.QueuedTaskCount(), 0);
}

TEST_F(DuplicateWindowTest, NamesWithAStopPressedDuringTheWait) {
    OpenWindow();
    for (int k = 0; k < 2; ++k)
        AddFile("k" + std::to_string(k) + "/report_2024.txt", "x");
    for (int k = 0; k < 3000; ++k)
        window->DuplicateCandidates.Add(CWString(u"/none/n") + CWString().AppendInt(k * 7919) + u"q");
    window->DuplicateKind = 3;
    window->SimilarityCombo.SelectIndex(0); // "100%"
    window->DuplicateListingCombo.SelectIndex(1);
    // A press of the read button while the comparison runs stops the read.
    bool pressed = false;
    PostToGuiThread([&] {
        pressed = true;
        window->ReadingWalker.Stopped = 1;
    });
    window->RunDuplicateComparison();
    EXPECT_TRUE(pressed);
    EXPECT_LT(window->FileList.GetRowCount(), 3002);
    EXPECT_EQ(window->ComparisonPool.QueuedTaskCount(), 0);
}

} // namespace
} // namespace mainwindow_test
