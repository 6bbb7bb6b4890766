// The duplicate comparison inside a read through the window's own button:
// the "文本内容" and "文件名" kinds fill the list with groups and the
// "特征值" column, and a second press during the comparison stops it and
// the title says so.
#include "base/FileNameCodec.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "tests/mainwindow/DuplicateTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using duplicate_test::Words;

namespace fs = std::filesystem;
using reader_test::Choose;

using duplicate_test::g_pumpAction;
using duplicate_test::PumpWithAction;

class DuplicateRead : public mainwindow_test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindow();
        reader_test::PrepareForReading(*window);
        window->FilterPanelShown = 1;
        window->WalkDepthCombo.SelectIndex(1);
    }
    // Clears the message pump and g_pumpAction before the base teardown, since a pump action
    // captures the test's locals and window by reference and must not outlive the test.
    void TearDown() override {
        SetMessagePumpForTests({});
        g_pumpAction = nullptr;
        MainWindowTest::TearDown();
    }
    fs::path Data() const { return base / "data"; }
    // Writes the bytes in binary under data/ and creates parent folders first; the relative path
    // is UTF-8 and goes through u8path so the Chinese names land as written.
    void File(const std::string& relative, const std::string& bytes) {
        const fs::path p = Data() / fs::u8path(relative);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Scripts the folder answer before the press, because the press asks for the folder through
    // the dialog and takes the scripted answer then.
    void Read() {
        rg_ui::seams::ScriptFileDialogAnswers({{NativeToPath(Data().string())}});
        window->StartReadButton.Clicked.Fire(&window->StartReadButton);
    }
    // Collects the UTF-8 text of one column for every row, in list order.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int r = 0; r < window->FileList.GetRowCount(); ++r)
            cells.push_back(window->FileList.GetCellText(r, column).ToUtf8());
        return cells;
    }
};

// The two identical texts in a/ and b/ should form one group, while the text built from other
// words stays out of the list.
TEST_F(DuplicateRead, TextKindListsTheGroupWithItsFeatureValue) {
    const std::string text = "<html>重复的内容 " + Words(100, 1) + "</html>";
    File("a/first.htm", text);
    File("b/second.htm", text);
    File("a/unrelated.htm", Words(100, 2));
    Choose(window->DuplicateSwitchGroup, 4);
    window->DuplicateListingCombo.SelectIndex(1);
    window->SimilarityCombo.SelectIndex(4); // 90%
    Read();

    // The read inserts the 特征值 column at index 3, so the list has six columns afterwards.
    ASSERT_EQ(window->FileList.GetColumnCount(), 6);
    EXPECT_EQ(window->FileList.GetColumnTitle(3), u"特征值");
    const auto names = Column(0);
    ASSERT_EQ(names.size(), 2u);
    // Compared as a set because the order of rows within the group is not checked.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"first.htm", "second.htm"}));
    CWString plain = CWString::FromUtf8(text);
    // The expected feature value comes from the same UTF-8 text, HTML tags included, and both rows
    // must show it.
    const std::string feature = std::to_string(rg_ZhuChuangKouLei::ComputeFeatureValue(plain));
    EXPECT_EQ(Column(3), (std::vector<std::string>{feature, feature}));
    // Once the read ends, the button is back to its idle caption with no bar, and both candidate
    // lists are emptied.
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");
    EXPECT_EQ(window->StartReadButton.Progress, 0);
    EXPECT_TRUE(window->DuplicateCandidates.IsEmpty());
    EXPECT_TRUE(window->MatchedCandidates.IsEmpty());
}

TEST_F(DuplicateRead, NameKindKeepsOneOfEachGroupWithAllButOne) {
    for (const char* name :
         {"x/报告2024.txt", "y/2024报告.doc", "z/报告2024.md", "x/notes.txt", "y/unrelated_long_name.txt"})
        File(name, "x");
    Choose(window->DuplicateSwitchGroup, 3);
    window->DuplicateListingCombo.SelectIndex(2);
    window->SimilarityCombo.SelectIndex(0); // 100%
    Read();
    // Three names of one character set: the reference and one more.
    EXPECT_EQ(window->FileList.GetRowCount(), 2);
    // The header of the name column carries the number of listed rows.
    EXPECT_EQ(window->FileList.GetColumnTitle(0), u"文件名 (2)");
}

TEST_F(DuplicateRead, SecondPressDuringTheComparisonStopsIt) {
    for (int k = 0; k < 3; ++k)
        File("g" + std::to_string(k) + "/same_name.txt", "x");
    // Multiplying k by 7919 keeps the 1500 names distinct, which makes the comparison long enough
    // for the pump to run while the queue progress shows.
    for (int k = 0; k < 1500; ++k)
        File("many/n" + std::to_string(k * 7919) + "q.txt", "x");
    Choose(window->DuplicateSwitchGroup, 3);
    window->DuplicateListingCombo.SelectIndex(1);
    window->SimilarityCombo.SelectIndex(0);
    CWString pressedAt;
    // Presses the button only once: the first time the caption begins with the queue text,
    // recorded in pressedAt so later pumps do nothing.
    g_pumpAction = [&] {
        const CWString caption = window->StartReadButton.GetCaption();
        if (pressedAt.IsEmpty() && caption.Find(u"文件队列(") == 0) {
            pressedAt = caption;
            window->StartReadButton.Clicked.Fire(&window->StartReadButton);
        }
    };
    SetMessagePumpForTests(PumpWithAction);
    Read();
    SetMessagePumpForTests({});
    ASSERT_FALSE(pressedAt.IsEmpty()) << "the queue progress was shown";
    // 1503 is the 3 same-named files plus the 1500 others, all queued.
    EXPECT_EQ(pressedAt.Find(u"文件队列(1503:"), 0) << pressedAt.ToUtf8();
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");
    // Stopping leaves fewer than all 1503 rows, and the pool's target thread count is back to 0.
    EXPECT_LT(window->FileList.GetRowCount(), 1503);
    EXPECT_EQ(window->ComparisonPool.TargetThreads.load(), 0);
    // The title says the list is partial, never that the read ended.
    CWString stopped(u"读入已停止，列表不完整：已列出 ");
    stopped.AppendInt(window->FileList.GetRowCount());
    stopped += u" 个，停在重复文件比较中。耗时 ";
    EXPECT_NE(window->GetCaption().Find(stopped), -1) << window->GetCaption().ToUtf8();
    EXPECT_EQ(window->GetCaption().Find(u"读入结束"), -1) << window->GetCaption().ToUtf8();
}

} // namespace
