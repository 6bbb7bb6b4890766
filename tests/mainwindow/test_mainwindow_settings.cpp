// The section "主界面": a first run without a file, every kept value through
// a close and a new start, the older settings file read when the new one is
// missing and replaced by the new name at the next save, and the values the
// design does not restore.
#include "tests/mainwindow/MainWindowTestSupport.h"

#include "lists/rg_QiaolunChaoLieKuangBiaoTouLie.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"

#include <utility>
#include <vector>

namespace {

using mainwindow_test::MainWindowTest;
using mainwindow_test::PathText;
namespace fs = std::filesystem;

CWString T(const char16_t* text) {
    return CWString(text);
}

void Select(rg_QiaolunXuanZhongKuangChanXuanLei1& group, int index) {
    group.SelectMember(*group.GetMember(index));
}

TEST_F(MainWindowTest, FirstRunStartsInTheDirectoryModeAtTheDesktop) {
    ASSERT_FALSE(fs::exists(SettingsPath()));
    OpenWindow();
    EXPECT_EQ(window->FilterPanelShown, 0);
    EXPECT_EQ(window->RenamePanelShown, 0);
    EXPECT_EQ(window->RenamePage, nullptr);
    EXPECT_TRUE(window->DirectoryTree.HasWindow());
    EXPECT_FALSE(window->StartReadButton.IsVisible());
    EXPECT_FALSE(GetDesktopFolder().IsEmpty());
    EXPECT_EQ(window->DirectoryTreeDefaultPath, GetDesktopFolder());
    EXPECT_TRUE(window->DirectoryTreeDefaultPath.StartsWith(PathText(home).View()))
        << "the test's home, never the user's";
    for (auto* group : {&window->TextSwitchGroup, &window->LengthSwitchGroup, &window->TimeSwitchGroup,
                        &window->DuplicateSwitchGroup})
        EXPECT_EQ(group->GetCheckedIndex(), 0);
    EXPECT_EQ(window->FileList.GetColumn(0)->Width, 500);
    EXPECT_EQ(window->ToolSlotCaptions[3], u"改名面板");
}

TEST_F(MainWindowTest, SettingsRoundTrip) {
    OpenWindow();
    Select(window->TextSwitchGroup, 2);
    Select(window->LengthSwitchGroup, 1);
    Select(window->TimeSwitchGroup, 3);
    Select(window->DuplicateSwitchGroup, 4);
    window->KeywordsCombo.EditBox.SetText(T(u"甲\r\n乙"));
    window->MatchModeCombo.SelectIndex(5);
    window->LengthCombo.SelectByText(T(u">300"));
    window->UnitCombo.SelectIndex(2);
    window->StripHtmlCheck.Checked = 1;
    window->StripBlanksCheck.Checked = 1;
    window->StartTimeCombo.SelectByText(T(u"2001/01/02"));
    window->EndTimeCombo.SelectByText(T(u"23:59:59"));
    window->SimilarityCombo.SelectIndex(7);
    window->DuplicateListingCombo.SelectIndex(0);
    window->CacheCombo.SelectIndex(0);
    window->SampleDedupCheck.Checked = 0;
    window->WalkDepthCombo.SelectIndex(3);
    window->TypeCombo.SelectIndex(2);
    window->PatternCombo.SelectByText(T(u"*.jpg|*.png"));
    window->StartReadButton.TagText = T(u"/data/读入");
    window->MoveToButton.TagText = T(u"/data/移到");
    window->CopyToButton.TagText = T(u"/data/复制");
    // A button showing its progress keeps the key of its designed caption.
    window->MoveToButton.SetCaption(T(u"停止 3%"));
    window->FileList.SetColumnWidth(0, 260, 0);
    window->GatherFolder = T(u"/data/归父");
    window->RenamePanelShown = 1;
    window->FilterPanelShown = 1;
    window->LayoutPanels();
    ASSERT_TRUE(window->Close());

    LoadSettings();
    OpenWindow();
    EXPECT_EQ(window->TextSwitchGroup.GetCheckedIndex(), 2);
    EXPECT_EQ(window->LengthSwitchGroup.GetCheckedIndex(), 1);
    EXPECT_EQ(window->TimeSwitchGroup.GetCheckedIndex(), 3);
    EXPECT_EQ(window->DuplicateSwitchGroup.GetCheckedIndex(), 4);
    EXPECT_EQ(window->KeywordsCombo.GetDisplayedText(), u"甲\r\n乙");
    EXPECT_EQ(window->MatchModeCombo.GetSelectedIndex(), 5);
    EXPECT_EQ(window->LengthCombo.GetDisplayedText(), u">300");
    EXPECT_EQ(window->UnitCombo.GetSelectedIndex(), 2);
    EXPECT_TRUE(window->StripHtmlCheck.Checked);
    EXPECT_TRUE(window->StripBlanksCheck.Checked);
    EXPECT_EQ(window->StartTimeCombo.GetDisplayedText(), u"2001/01/02");
    EXPECT_EQ(window->EndTimeCombo.GetDisplayedText(), u"23:59:59");
    EXPECT_EQ(window->SimilarityCombo.GetSelectedIndex(), 7);
    EXPECT_EQ(window->DuplicateListingCombo.GetSelectedIndex(), 0);
    EXPECT_EQ(window->CacheCombo.GetSelectedIndex(), 0);
    EXPECT_FALSE(window->SampleDedupCheck.Checked);
    EXPECT_EQ(window->WalkDepthCombo.GetSelectedIndex(), 3);
    EXPECT_EQ(window->TypeCombo.GetSelectedIndex(), 2);
    EXPECT_EQ(window->PatternCombo.GetDisplayedText(), u"*.jpg|*.png");
    EXPECT_EQ(window->StartReadButton.TagText, u"/data/读入");
    EXPECT_EQ(window->MoveToButton.TagText, u"/data/移到");
    EXPECT_EQ(window->CopyToButton.TagText, u"/data/复制");
    EXPECT_EQ(window->FirstColumnWidth, 260);
    EXPECT_EQ(window->FileList.GetColumn(0)->Width, 260);
    EXPECT_EQ(window->GatherFolder, u"/data/归父");
    EXPECT_EQ(window->RenamePanelShown, 1);
    EXPECT_EQ(window->FilterPanelShown, 1);
    EXPECT_EQ(window->ToolSlotCaptions[3], u"✅改名面板");
    EXPECT_EQ(window->ToolSlotCaptions[4], u"✅筛选面板");
    // The created event placed the rename page already.
    ASSERT_NE(window->RenamePage, nullptr);
    EXPECT_TRUE(window->RenamePage->HasWindow());

    SettingsStore.CurrentSection = T(u"主界面");
    EXPECT_EQ(SettingsStore.GetText(T(u"巧纶按钮移动到")), u"/data/移到");
    EXPECT_EQ(SettingsStore.GetText(T(u"组合框长度.内容")), u">300");
    EXPECT_EQ(SettingsStore.GetInt(T(u"巧纶选中框单选类重复筛选"), -1), 4);
    EXPECT_TRUE(SettingsStore.GetBool(T(u"巧纶选中框去掉HTML标签"), false));
}

TEST_F(MainWindowTest, LegacySettingsFileIsReadThenReplacedByTheNewName) {
    const fs::path legacy = program / "巧纶·易名坊.ini";
    WriteSettingsText(legacy, u"\uFEFF[主界面]\r\n首列宽度=180\r\n筛选面板=真\r\n");
    LoadSettings();
    OpenWindow();
    EXPECT_EQ(window->FileList.GetColumn(0)->Width, 180);
    EXPECT_EQ(window->FilterPanelShown, 1);
    ASSERT_TRUE(window->Close());
    ASSERT_TRUE(fs::exists(SettingsPath()));

    // The new file wins from now on, whatever the old one says.
    WriteSettingsText(legacy, u"[主界面]\r\n首列宽度=90\r\n");
    LoadSettings();
    OpenWindow();
    EXPECT_EQ(window->FileList.GetColumn(0)->Width, 180);
}

TEST_F(MainWindowTest, ValuesTheDesignDoesNotRestore) {
    OpenWindow();
    window->FilterPanelShown = 1; // the directory tree of this run stays unmade
    window->FileList.SetColumnWidth(0, 40, 0);
    ASSERT_TRUE(window->Close());
    LoadSettings();
    SettingsStore.CurrentSection = T(u"主界面");
    EXPECT_EQ(SettingsStore.GetInt(T(u"首列宽度"), -1), 40) << "saved as it was";
    // A switch index that names no member unticks the whole group.
    SettingsStore.SetInt(T(u"巧纶选中框单选类文字筛选"), 9);
    SettingsStore.SetText(T(u"目录树默认路径"), T(u"/data/树"), false);
    ASSERT_TRUE(SettingsStore.Save());

    LoadSettings();
    window = std::make_unique<rg_ZhuChuangKouLei>();
    window->FilterPanelShown = 1;
    ASSERT_TRUE(window->CreateForm());
    PumpMessages();
    EXPECT_EQ(window->FileList.GetColumn(0)->Width, 500) << "40 is too narrow to restore";
    EXPECT_EQ(window->TextSwitchGroup.GetCheckedIndex(), 0);
    for (int i = 0; i < window->TextSwitchGroup.GetMemberCount(); ++i)
        EXPECT_FALSE(window->TextSwitchGroup.GetMember(i)->Checked);
    EXPECT_EQ(window->DirectoryTreeDefaultPath, u"/data/树");
    ASSERT_FALSE(window->DirectoryTree.HasWindow());
    ASSERT_TRUE(window->Close());
    // The tree was never shown: its folder keeps what it held.
    LoadSettings();
    SettingsStore.CurrentSection = T(u"主界面");
    EXPECT_EQ(SettingsStore.GetText(T(u"目录树默认路径")), u"/data/树");
}

// The tree opens at the saved folder (the path box shows it) and the folder
// it was left at is saved as the path box writes it; a saved folder that is
// gone is kept.
TEST_F(MainWindowTest, TheDirectoryTreeOpensAtTheSavedFolderAndSavesWhereItWasLeft) {
    const fs::path first = base / "tree" / "第一";
    const fs::path second = base / "tree" / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    SettingsStore.CurrentSection = T(u"主界面");
    SettingsStore.SetText(T(u"目录树默认路径"), PathText(first) + u"/", false);
    ASSERT_TRUE(SettingsStore.Save());
    LoadSettings();
    OpenWindow();
    ASSERT_TRUE(window->DirectoryTree.HasWindow());
    EXPECT_EQ(window->DirectoryTree.TickMode, 2);
    EXPECT_EQ(window->DirectoryTree.TreeBox.CheckBoxes, 1);
    EXPECT_EQ(window->DirectoryTree.TreeBox.FireSameSelection, 1);
    EXPECT_EQ(window->DirectoryTree.GetSelectedPath(), PathText(first) + u"/");
    EXPECT_EQ(window->PathBox.GetPath(), PathText(first));
    ASSERT_GE(window->DirectoryTree.GoToPath(PathText(second)), 0);
    ASSERT_TRUE(window->Close());
    LoadSettings();
    SettingsStore.CurrentSection = T(u"主界面");
    EXPECT_EQ(SettingsStore.GetText(T(u"目录树默认路径")), PathText(second));

    // Gone by the next start: no node is current and the folder stays saved.
    fs::remove_all(second);
    OpenWindow();
    EXPECT_EQ(window->DirectoryTree.GetSelectedPath(), u"");
    ASSERT_TRUE(window->Close());
    LoadSettings();
    SettingsStore.CurrentSection = T(u"主界面");
    EXPECT_EQ(SettingsStore.GetText(T(u"目录树默认路径")), PathText(second));
}

// The created event hands each group's saved switch to its filter controls
// as a click would: SelectionChanged with the ticked member and its index, in
// the order 文字, 长度, 时间, 重复.
TEST_F(MainWindowTest, SavedSwitchesReachTheirGroupsAsAClickWould) {
    WriteSettingsText(SettingsPath(), u"[主界面]\r\n巧纶选中框单选类长度筛选=2\r\n巧纶选中框单选类重复筛选=4\r\n");
    LoadSettings();
    struct Listener : CBaseObject {
        std::vector<std::pair<const CBaseObject*, int>> Calls;
        std::vector<const rg_QiaolunAnNiu1*> Members;
        CEventReceiverHandle Receiver{this};
    } listener;
    window = std::make_unique<rg_ZhuChuangKouLei>();
    for (auto* group : {&window->TextSwitchGroup, &window->LengthSwitchGroup, &window->TimeSwitchGroup,
                        &window->DuplicateSwitchGroup}) {
        group->SelectionChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, rg_QiaolunAnNiu1* member, int index) {
                auto& self = static_cast<Listener&>(*owner);
                self.Calls.emplace_back(sender, index);
                self.Members.push_back(member);
                return 0;
            },
            listener.Receiver);
    }
    ASSERT_TRUE(window->CreateForm());
    PumpMessages();
    const std::vector<std::pair<const CBaseObject*, int>> expected = {{&window->TextSwitchGroup, 0},
                                                                      {&window->LengthSwitchGroup, 2},
                                                                      {&window->TimeSwitchGroup, 0},
                                                                      {&window->DuplicateSwitchGroup, 4}};
    EXPECT_EQ(listener.Calls, expected);
    ASSERT_EQ(listener.Members.size(), 4u);
    EXPECT_EQ(listener.Members[1], &window->TextLengthSwitch);
    EXPECT_EQ(listener.Members[3], &window->DuplicateTextSwitch);
    window.reset(); // before the listener goes
}

} // namespace
