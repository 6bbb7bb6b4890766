// The rule panels around their computations: titles and designed sizes,
// live-preview requests of their own controls, settings saved and loaded
// under the designed keys, and the insert panel's truncation box.
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/rg_WenJianGaiMingChaRuLei.h"
#include "rename/rg_WenJianGaiMingDiQuLei.h"
#include "rename/rg_WenJianGaiMingQingChuLei.h"
#include "rename/rg_WenJianGaiMingShanChuLei.h"
#include "tests/rename/RulePanelTestSupport.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using RulePanels = PanelSettingsTest;

// Default sizes are 741 by 100. They follow the global DisplayScale: 741 x 1.25 = 926.25 gives
// 926, and 100 x 1.5 gives 150.
TEST_F(RulePanels, TitlesAndDesignedSizes) {
    rg_WenJianGaiMingShanChuLei deletePanel;
    rg_WenJianGaiMingChaRuLei insertPanel;
    rg_WenJianGaiMingQingChuLei clearPanel;
    rg_WenJianGaiMingDiQuLei extractPanel;
    EXPECT_EQ(deletePanel.Title, CWString(u"文件改名·删除"));
    EXPECT_EQ(insertPanel.Title, CWString(u"文件改名·插入"));
    EXPECT_EQ(clearPanel.Title, CWString(u"文件改名·清除"));
    EXPECT_EQ(extractPanel.Title, CWString(u"文件改名·提取"));
    EXPECT_EQ(deletePanel.DesignedWidth(), 741);
    EXPECT_EQ(deletePanel.DesignedHeight(), 100);
    DisplayScale = 1.25;
    EXPECT_EQ(insertPanel.DesignedWidth(), 926);
    DisplayScale = 1.5;
    EXPECT_EQ(extractPanel.DesignedHeight(), 150);
}

// BindEvents hooks the panel's controls, and Page receives the preview requests. Each of the four
// own controls fires once, giving four requests. The same event fired with a foreign sender adds
// none.
TEST_F(RulePanels, OwnControlsAskForALivePreview) {
    CountingPage page;
    rg_WenJianGaiMingShanChuLei panel;
    panel.BindEvents();
    panel.Page = &page;
    panel.CaseOption.Clicked.Fire(&panel.CaseOption);
    panel.SideBox.SelectionChanged.Fire(&panel.SideBox, 1, CWString(u"目标的右边"));
    panel.CountField.TextChanged.Fire(&panel.CountField);
    panel.LocateTextBox.ContentChanged.Fire(&panel.LocateTextBox);
    EXPECT_EQ(page.requests, 4);
    rg_QiaolunZuGeKuang1 stranger;
    panel.SideBox.SelectionChanged.Fire(&stranger, 0, CWString());
    EXPECT_EQ(page.requests, 4) << "a sender that is not the panel's control is ignored";
}

TEST_F(RulePanels, SettingsRoundTripUnderTheDesignedKeys) {
    rg_WenJianGaiMingShanChuLei saved;
    saved.DirectionBox.SelectIndex(1);
    saved.LocateModeBox.SelectIndex(1);
    saved.LocateTextBox.SetText(CWString(u"3"));
    saved.SideBox.SelectIndex(3);
    saved.CountField.SelectByText(CWString(u"7字"));
    saved.CaseOption.Checked = 0;
    saved.ReplacementField.SelectByText(CWString(u"_"));
    // With first argument 1 the settings go into the fixture's store. This is under a section
    // named by the panel title, as the checks that follow show.
    saved.ReadWriteSettings(1, 0);

    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·删除"));
    EXPECT_EQ(store.GetInt(CWString(u"组合框从"), -9), 1);
    EXPECT_EQ(store.GetInt(CWString(u"组合框定位目标"), -9), 1);
    EXPECT_EQ(store.GetText(CWString(u"编辑框定位目标")), CWString(u"3"));
    EXPECT_EQ(store.GetInt(CWString(u"组合框删除"), -9), 3);
    EXPECT_EQ(store.GetText(CWString(u"组合框数量.内容")), CWString(u"7字"));
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框忽略大小写")), CWString(u"假"));
    EXPECT_EQ(store.GetText(CWString(u"组合框删除部分替换为.内容")), CWString(u"_"));

    rg_WenJianGaiMingShanChuLei loaded;
    loaded.ReadWriteSettings(0, 0);
    // PrepareRule turns the loaded controls into Working. Side index 3 becomes
    // DeleteTargetAndRight, the count text becomes 7, and the position text "3" becomes position 3
    // with a one-unit target.
    loaded.PrepareRule(0);
    EXPECT_EQ(loaded.Working.DeleteCount, 7);
    EXPECT_EQ(loaded.Working.DeleteSide, DeleteTargetAndRight);
    EXPECT_EQ(loaded.Working.Location.LocatePosition, 3);
    EXPECT_EQ(loaded.Working.Location.TargetLength, 1);
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"abcdefghijk.txt"));
    loaded.ApplyRule(record);
    // Position 3 from the right is h; it and 7 more characters go (clamped).
    EXPECT_EQ(record.NameStem, CWString(u"abcdefg_"));
}

TEST_F(RulePanels, ClearPanelStoresEveryClassBox) {
    rg_WenJianGaiMingQingChuLei panel;
    panel.ClassBoxes[ClassDigits].Checked = 1;
    panel.InvertOption.Checked = 1;
    // Ticked and unticked boxes are both written as texts. The range field is written as empty
    // text even when untouched, so the "missing" default never appears.
    panel.ReadWriteSettings(1, 0);
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框数字")), CWString(u"真"));
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框反向清除")), CWString(u"真"));
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框韩文")), CWString(u"假"));
    EXPECT_EQ(store.GetText(CWString(u"组合框自定义字码范围.内容"), CWString(u"missing")), CWString());
}

// The panel is checked after UpdateInsertControls following each length change. The box is enabled
// only for a positive length.
TEST_F(RulePanels, InsertTruncationBoxFollowsTheLengthField) {
    rg_WenJianGaiMingChaRuLei panel;
    EXPECT_NE(panel.TruncationBox.Disabled, 0) << "an empty length field means no limit";
    panel.LengthField.SelectByText(CWString(u"12"));
    panel.UpdateInsertControls();
    EXPECT_EQ(panel.TruncationBox.Disabled, 0);
    panel.LengthField.SelectByText(CWString(u"0"));
    panel.UpdateInsertControls();
    EXPECT_NE(panel.TruncationBox.Disabled, 0);
}

// The panel sits on a 1200 by 200 form at scale 1.5. Coordinates are designed values times 1.5,
// rounded by adding 0.5.
TEST_F(RulePanels, ControlsArePlacedAtDesignedCoordinates) {
    DisplayScale = 1.5;
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1200, 200));
    rg_WenJianGaiMingShanChuLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    EXPECT_EQ(panel.CountField.GetId(), 102);
    EXPECT_EQ(panel.CountField.GetLeft(), 926); // 617 x 1.5 + 0.5
    EXPECT_EQ(panel.LocateTextBox.GetId(), 107);
    EXPECT_EQ(panel.LocateTextBox.GetLeft(), 320); // 213 x 1.5 + 0.5
    EXPECT_EQ(panel.LocateTextBox.GetWidth(), 368);
    EXPECT_EQ(panel.LocateTextBox.GetCueBanner(), CWString(u"要定位的文字或位置(从0开始)"));
    EXPECT_EQ(panel.CaseOption.GetTop(), 84);
}

} // namespace
