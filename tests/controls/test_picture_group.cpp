// The picture group: growing by index, deferred stores rendered later at one
// size, fixed sizes and the maxima.
#include "base/KnownFolders.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Resources.h"
#include "controls/IconResources.h"
#include "controls/TextMeasure.h"
#include "controls/rg_QiaolunTuPianZu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Resource id of an icon whose SVG is registered by RegisterIconResources in SetUp; one test also
// stores the id two above it, so both ids must be in that table.
constexpr int kIcon = 546;

class PictureGroupTest : public testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder it made. Each test
    // gets that folder as program folder, the icon resources registered, and a scale of 1.0, so
    // nothing is scaled unless a test sets DisplayScale.
    void SetUp() override {
        char pattern[] = "/tmp/rg_pictures_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        DisplayScale = 1.0;
        DpiFactor = 0.0;
    }
    // The globals are reset here as well, because one test sets DisplayScale to 1.25 and later
    // tests must not inherit it.
    void TearDown() override {
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};

TEST_F(PictureGroupTest, SettingAnIndexGrowsEveryList) {
    rg_QiaolunTuPianZu group;
    // Setting index 5 on an empty group returns 5 and pads indices 0 to 4, so the pictures, the
    // sources and the marks all reach a count of 6.
    EXPECT_EQ(group.SetPicture(5, kIcon, CMemBlock(), 16, 0, 1, 0), 5);
    ASSERT_EQ(group.GetCount(), 6);
    ASSERT_EQ(group.Sources.size(), 6u);
    ASSERT_EQ(group.PictureMarks.GetCount(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(group.GetPicture(i).IsEmpty()) << i;
        EXPECT_TRUE(group.Sources[static_cast<std::size_t>(i)].IsEmpty()) << i;
    }
    EXPECT_EQ(group.GetPicture(5).GetWidth(), 16);
    EXPECT_EQ(group.GetPicture(5).GetHeight(), 16) << "a height of 0 follows the width";
    EXPECT_FALSE(group.Sources[5].IsEmpty()) << "the resource's SVG is kept for later renderings";
    EXPECT_EQ(group.MaxWidth, 16);
    EXPECT_EQ(group.MaxHeight, 16);
}

// With DisplayScale 1.25, RenderAll(16, 16, 0) renders each kept source at 16 × 1.25 = 20 pixels.
// A third argument of 1 renders at 16 instead.
TEST_F(PictureGroupTest, DeferredStoresRenderScaledOnRenderAll) {
    DisplayScale = 1.25;
    rg_QiaolunTuPianZu group;
    // Sizes of -1 only store the source: nothing is rendered and the maxima stay 0 until
    // RenderAll.
    EXPECT_EQ(group.SetPicture(0, kIcon, CMemBlock(), -1, -1, 0, 0), 0);
    EXPECT_EQ(group.SetPicture(2, kIcon + 2, CMemBlock(), -1, -1, 0, 0), 2);
    EXPECT_TRUE(group.GetPicture(0).IsEmpty()) << "a deferred store renders nothing";
    EXPECT_EQ(group.MaxWidth, 0);

    group.RenderAll(16, 16, 0);
    EXPECT_EQ(group.GetPicture(0).GetWidth(), 20);
    EXPECT_EQ(group.GetPicture(2).GetHeight(), 20);
    EXPECT_TRUE(group.GetPicture(1).IsEmpty()) << "an index without a source is skipped";
    EXPECT_EQ(group.MaxWidth, 20);
    EXPECT_EQ(group.MaxHeight, 20);

    group.RenderAll(16, 16, 1);
    EXPECT_EQ(group.GetPicture(0).GetWidth(), 16) << "noScale renders at the size given";
}

TEST_F(PictureGroupTest, FixedSizesWinOverRenderedOnes) {
    rg_QiaolunTuPianZu group;
    group.SetPicture(0, kIcon, CMemBlock(), 16, 16, 1, 0);
    // FixedWidth answers for any index, even 7 past the count, while the height still comes from
    // the rendered picture. MaxWidth keeps its old value until RecomputeMaxSize.
    group.FixedWidth = 24;
    EXPECT_EQ(group.GetPictureWidth(0), 24);
    EXPECT_EQ(group.GetPictureWidth(7), 24);
    EXPECT_EQ(group.GetPictureHeight(0), 16);
    EXPECT_EQ(group.MaxWidth, 16) << "until the next recomputation";
    group.RecomputeMaxSize();
    EXPECT_EQ(group.MaxWidth, 24);
}

TEST_F(PictureGroupTest, NoSizeChangesNothingAndCopiesSharePictures) {
    rg_QiaolunTuPianZu group;
    // With width and height both 0 the call returns -1, and the list does not grow to reach index
    // 3.
    EXPECT_EQ(group.SetPicture(3, kIcon, CMemBlock(), 0, 0, 1, 0), -1);
    EXPECT_EQ(group.GetCount(), 0);
    const auto svg = rg_ui::FindResource(rg_ui::ResourceKind::RcData, kIcon);
    // Resource id 0 with the raw SVG bytes renders from the bytes given.
    group.SetPicture(0, 0, CMemBlock(svg.data(), static_cast<int>(svg.size())), 12, 12, 1, 0);
    EXPECT_EQ(group.GetPicture(0).GetWidth(), 12) << "an SVG source given directly";

    rg_QiaolunTuPianZu copy;
    copy.CopyFrom(group);
    EXPECT_EQ(copy.MaxWidth, 12);
    // CopyFrom takes the maxima and shares the picture stores. Equals is false for the copy
    // despite equal content and true for itself.
    EXPECT_TRUE(copy.GetPicture(0).SharesStoreWith(group.GetPicture(0)));
    EXPECT_FALSE(copy.Equals(&group));
    EXPECT_TRUE(copy.Equals(&copy));
}

} // namespace
