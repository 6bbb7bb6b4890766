// The settings store's control binders: the key each binder builds (given,
// or the control's name kept per control), load and save round trips of
// every control kind through the settings file in a temporary program
// folder, missing keys, radio groups and tab controls, window positions on
// real (offscreen) forms, and menu check marks.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/InputState.h"
#include "base/ui/WinDefs.h"
#include "base/ui/rg_CaiChanLei.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_label7.h"
#include "controls/IconResources.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunXuanZeGa6.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/SettingsKeys.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Upper bound for every wait in this file.
constexpr int kDeadlineMs = 5000;
// Every test's store works in this section; Fresh makes it the CurrentSection.
const CWString kSection(u"测试");

using Store = rg_QiaolunMFCZuJianPeiZhiLei;

// The keys of the test section, in order.
std::vector<CWString> SectionKeys(const Store& store) {
    // Keys come in the order ForEach visits them. A section that was never written gives an empty
    // list, which the missing-key checks compare against.
    std::vector<CWString> keys;
    if (const auto* table = store.FindSection(kSection.View())) {
        table->ForEach([&](const CWString& key, const CWString&) { keys.push_back(key); });
    }
    return keys;
}

// Hears the events a load may raise.
class Owner : public CBaseObject {
public:
    std::vector<std::string> log;
    CEventReceiverHandle receiver{this};
};

// Casts the event's owner back to Owner and appends to its log.
void Note(CBaseObject* owner, const std::string& what) {
    static_cast<Owner*>(owner)->log.push_back(what);
}

// Logs "SelectionChanged <index> <text>", so a test can compare whole strings.
void ListenToCombo(rg_QiaolunZuGeKuang1& combo, Owner& owner) {
    combo.SelectionChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int index, const CWString& text) {
            Note(o, "SelectionChanged " + std::to_string(index) + " " + text.ToUtf8());
            return 0;
        },
        owner.receiver);
}

void ListenToButton(rg_QiaolunAnNiu1& button, Owner& owner) {
    // The word bound with each handler is the address of a string literal, which lives for the
    // whole program. The handler reads it back as the event's name, so one lambda serves both
    // events.
    const auto note = [](CBaseObject* o, CBaseObject*, std::intptr_t word) {
        Note(o, reinterpret_cast<const char*>(word));
        return 0;
    };
    button.Clicked.Bind(note, owner.receiver, reinterpret_cast<std::intptr_t>("Clicked"));
    button.CheckChanging.Bind(note, owner.receiver, reinterpret_cast<std::intptr_t>("CheckChanging"));
}

class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 500; }
    int DesignedHeight() const override { return 350; }
};

class SettingsBindingTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp turns the pattern into a fresh folder, which becomes the program folder. The
        // settings file and its ini subfolder are written there, and TearDown removes the whole
        // folder.
        char pattern[] = "/tmp/rg_binding_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        rg_ui::SetCursorPositionForTests([] { return rg_ui::CursorPosition{3000, 3000}; });
        // The Ctrl key reads as down only while ctrlDown is set; the window-position load tests
        // use this to skip a restore.
        rg_ui::SetKeyStateForTests([this](int key) { return key == VK_CONTROL && ctrlDown ? 1 : 0; });
        // The settings file sits in the temporary program folder, so every test starts without one
        // from an earlier test.
        settingsPath = GetProgramFolder() + u"/软件配置.ini";
        // Both the fixture's store and the global SettingsStore start empty, because tab controls
        // bind through SettingsStore whichever store is called.
        Fresh(store);
        Fresh(SettingsStore);
    }
    void TearDown() override {
        // The global store is reset before its folder is removed.
        SettingsStore.Reset();
        DisplayScale = 1.0;
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }

    // An empty store on the settings file of the temporary program folder.
    void Fresh(Store& s) {
        // Reset before Load, so nothing from an earlier use of the same store survives. The
        // section is chosen after loading.
        s.Reset();
        s.Load(settingsPath, rg_QiaolunPeiZhiLei::LoadWithFallback);
        s.CurrentSection = kSection;
    }

    std::string folder;
    CWString settingsPath;
    bool ctrlDown = false;
    Store store;
};

// ---- Keys ------------------------------------------------------------------------

TEST_F(SettingsBindingTest, EveryBinderBuildsItsKeyFromPrefixAndGivenOrDefaultName) {
    rg_edit_box edit;
    edit.TagText = u"备注";
    rg_QiaolunZuGeKuang1 labelled;
    labelled.SetLabel(u"模式");
    labelled.TagText = u"不用";
    rg_QiaolunZuGeKuang1 unlabelled;
    unlabelled.TagText = u"无标签";
    rg_QiaolunZuGeKuang1 colour;
    colour.SetLabel(u"颜色框");
    colour.ColourMode = 1;
    rg_QiaolunXuanZhongKuang1 check;
    check.SetCaption(u"忽略大小写");
    rg_QiaolunXuanZhongKuangChanXuanLei1 group;
    group.SetSpareWord(42);
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"读取");
    rg_QiaolunXuanZeGa6 tabs;
    tabs.TagText = u"页面";
    Panel window;
    window.SetCaption(u"记事本");
    rg_CaiChanLei menu;
    // The menu comes as definition text; the binder finds item 200 in it and takes that item's
    // caption for the default key.
    menu.SetMenuDefinition(
        u"2\n0\n文件\n文件\n100\n\n\n0\n0\n0\n0\n0\n-1\n1\n总在最前\n总在最前\n200\n\n\n0\n0\n0\n0\n0\n-1");
    window.SetWindowMenu(&menu);

    // givenKey is what the key 给定 becomes once the binder's prefix is added. defaultKey is what an
    // empty key becomes from the control's own name. A third argument of 1, or colour mode, adds a
    // suffix after the name.
    struct Row {
        const char* name;
        std::function<void(Store&, const CWString&)> bind;
        const char16_t* givenKey;
        const char16_t* defaultKey;
    };
    const Row rows[] = {
        {"edit box: TagText", [&](Store& s, const CWString& k) { s.BindEditBox(edit, k); }, u"编辑框给定",
         u"编辑框备注"},
        {"combo index: label", [&](Store& s, const CWString& k) { s.BindComboBox(labelled, k, 0); }, u"组合框给定",
         u"组合框模式"},
        {"combo index: TagText without label", [&](Store& s, const CWString& k) { s.BindComboBox(unlabelled, k, 0); },
         u"组合框给定", u"组合框无标签"},
        {"combo text", [&](Store& s, const CWString& k) { s.BindComboBox(labelled, k, 1); }, u"组合框给定.内容",
         u"组合框模式.内容"},
        {"combo colour", [&](Store& s, const CWString& k) { s.BindComboBox(colour, k, 0); }, u"组合框给定.颜色",
         u"组合框颜色框.颜色"},
        {"check box: caption", [&](Store& s, const CWString& k) { s.BindCheckBox(check, k); }, u"巧纶选中框给定",
         u"巧纶选中框忽略大小写"},
        {"radio group: spare word", [&](Store& s, const CWString& k) { s.BindRadioGroup(group, k); },
         u"巧纶选中框单选类给定", u"巧纶选中框单选类42"},
        {"button: caption", [&](Store& s, const CWString& k) { s.BindButtonText(button, k); }, u"巧纶按钮给定",
         u"巧纶按钮读取"},
        {"menu item: caption", [&](Store& s, const CWString& k) { s.BindMenuCheck(200, k, window); }, u"菜单给定",
         u"菜单总在最前"},
        {"window: title", [&](Store& s, const CWString& k) { s.BindWindowPosition(window, k); }, u"窗口位置<DPI1>给定",
         u"窗口位置<DPI1>记事本"},
    };
    for (const Row& row : rows) {
        // A fresh store per row, so its keys and key cache start empty.
        Store s;
        s.CurrentSection = kSection;
        s.BindMode = Store::ModeSave;
        // A given key is written under the prefix but left out of the cache.
        row.bind(s, CWString(u"给定"));
        EXPECT_EQ(SectionKeys(s), std::vector<CWString>{CWString(row.givenKey)}) << row.name;
        EXPECT_EQ(s.KeyCache.GetCount(), 0) << row.name << ": a given key is not cached";
        // An empty key makes the binder derive the name and cache it, so the cache grows to one
        // entry.
        row.bind(s, CWString());
        EXPECT_EQ(s.KeyCache.GetCount(), 1) << row.name;
        EXPECT_TRUE(s.FindSection(kSection.View())->Contains(row.defaultKey)) << row.name;
    }

    // The tab control always binds through the SettingsStore.
    Store other;
    // Binding the tab control through other writes nothing into other. The key goes to
    // SettingsStore, and a control with no heads saves -1.
    other.BindMode = Store::ModeSave;
    SettingsStore.BindMode = Store::ModeSave;
    other.BindTabControl(tabs, CWString());
    EXPECT_EQ(SectionKeys(other), std::vector<CWString>{});
    EXPECT_EQ(other.KeyCache.GetCount(), 0);
    EXPECT_EQ(SectionKeys(SettingsStore), std::vector<CWString>{CWString(u"巧纶选择夹页面")});
    EXPECT_EQ(SettingsStore.GetInt(u"巧纶选择夹页面", 7), -1) << "no heads: -1";
}

TEST_F(SettingsBindingTest, TheFirstKeyOfAControlStaysForTheRun) {
    store.BindMode = Store::ModeSave;
    rg_QiaolunXuanZhongKuang1 check;
    check.SetCaption(u"开始");
    check.Checked = 1;
    // The first bind caches the key built from the caption "开始". The second bind reuses that key
    // after the caption changes and saves the cleared check as false.
    store.BindCheckBox(check, CWString());
    check.SetCaption(u"进行中 50%");
    check.Checked = 0;
    store.BindCheckBox(check, CWString());
    EXPECT_EQ(SectionKeys(store), std::vector<CWString>{CWString(u"巧纶选中框开始")})
        << "a caption change keeps the key";
    EXPECT_FALSE(store.GetBool(u"巧纶选中框开始", true));

    // A second binder on the same control uses the first one's key, prefix included.
    rg_QiaolunZuGeKuang1 combo;
    combo.SetLabel(u"名");
    combo.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    combo.EditBox.SetText(u"文字");
    // With 1 as the third argument, the editable combo saves its edit text under its key plus a
    // suffix.
    store.BindComboBox(combo, CWString(), 1);
    store.BindEditBox(combo, CWString());
    EXPECT_EQ(store.GetText(u"组合框名.内容"), CWString(u"文字"));
    // The edit binder wrote the control's caption under the combo's cached key, not under a key of
    // its own.
    EXPECT_EQ(store.GetText(u"组合框名"), combo.GetCaption()) << "the edit binder took the combo box's key";

    // Two combo boxes with one label share one key.
    rg_QiaolunZuGeKuang1 first, second;
    first.SetLabel(u"同名");
    second.SetLabel(u"同名");
    first.SetItemsText(u"甲\r\n乙\r\n丙");
    second.SetItemsText(u"甲\r\n乙\r\n丙");
    first.SelectIndex(1);
    second.SelectIndex(2);
    // Both combos derive the same key, so the second save overwrites the first with index 2.
    store.BindComboBox(first, CWString(), 0);
    store.BindComboBox(second, CWString(), 0);
    EXPECT_EQ(store.GetInt(u"组合框同名", -9), 2) << "the last one saved wins";

    // Switching a combo box into colour mode switches to the colour key.
    rg_QiaolunZuGeKuang1 switching;
    switching.SetLabel(u"换");
    switching.SetItemsText(u"自定义|-2\r\n红|255");
    switching.SelectIndex(1);
    // Index 1 is saved under the plain key. Once colour mode is on, the cached key gains the
    // colour suffix and item 1's colour, 255, is saved there, while the first value stays.
    store.BindComboBox(switching, CWString(), 0);
    switching.ColourMode = 1;
    store.BindComboBox(switching, CWString(), 0);
    EXPECT_EQ(store.GetInt(u"组合框换", -9), 1);
    EXPECT_EQ(store.GetInt(u"组合框换.颜色", -9), 255);
}

TEST_F(SettingsBindingTest, CopyTakesKeyCacheAndModeAndTheStoreIsRegistered) {
    // The registered settings store object is the global SettingsStore itself.
    EXPECT_EQ(GetSettingsStoreObject(), &SettingsStore);
    rg_edit_box edit;
    edit.TagText = u"甲";
    store.BindMode = Store::ModeSave;
    store.BindEditBox(edit, CWString());
    store.InstanceNumber = 3;
    Store copy;
    // CopyFrom carries over the mode, the key cache and the instance number. For the key the
    // original saved, the copy reads an empty text, not the default passed in.
    copy.CopyFrom(store);
    EXPECT_EQ(copy.BindMode, Store::ModeSave);
    EXPECT_EQ(copy.KeyCache.Get(reinterpret_cast<std::intptr_t>(&edit)), CWString(u"编辑框甲"));
    EXPECT_EQ(copy.InstanceNumber, 3);
    EXPECT_EQ(copy.GetValue(kSection, u"编辑框甲", u"缺"), CWString());
    EXPECT_FALSE(copy.Equals(&store)) << "a store equals only itself";
    EXPECT_TRUE(store.Equals(&store));
}

// ---- Round trips through the file ----------------------------------------------------

TEST_F(SettingsBindingTest, EveryControlKindRoundTripsThroughTheSettingsFile) {
    rg_edit_box edit;
    edit.TagText = u"路径";
    rg_QiaolunZuGeKuang1 listBox;
    listBox.SetLabel(u"排序");
    listBox.SetItemsText(u"名称\r\n大小\r\n时间");
    rg_QiaolunZuGeKuang1 textBox;
    textBox.SetLabel(u"列表");
    textBox.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    rg_QiaolunZuGeKuang1 colourBox;
    colourBox.SetLabel(u"底色");
    colourBox.ColourMode = 1;
    colourBox.SetItemsText(u"自定义|-2\r\n红|255\r\n绿|65280");
    rg_QiaolunXuanZhongKuang1 check;
    check.SetCaption(u"仅选择项");
    rg_QiaolunXuanZhongKuang1 a, b, c;
    rg_QiaolunXuanZhongKuangChanXuanLei1 group;
    group.AddMember(a);
    group.AddMember(b);
    group.AddMember(c);
    a.Checked = 1;
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"读取");

    // One list of bindings serves both directions, so save and load use the same keys. The extra
    // true on the editable combo and on the button puts their text in a file of its own under ini,
    // named after the section and the key, as the checks after Save show.
    const auto bindAll = [&](Store& s) {
        s.BindEditBox(edit, CWString());
        s.BindComboBox(listBox, CWString(), 0);
        s.BindComboBox(textBox, CWString(), 1, true);
        s.BindComboBox(colourBox, CWString(), 0);
        s.BindCheckBox(check, CWString());
        // The radio group gets a given key, so only its prefix is added.
        s.BindRadioGroup(group, u"视图");
        s.BindButtonText(button, CWString(), true);
    };

    edit.SetText(u"/home/用户/图片");
    listBox.SelectIndex(2);
    // Two lines joined by CRLF, kept whole in the editable combo's own file.
    const CWString names(u"第一行\r\n第二行");
    textBox.SelectByText(names);
    colourBox.SetColour(65280);
    check.Checked = 1;
    a.Checked = 0;
    c.Checked = 1;
    button.TagText = u"/srv/共享";
    store.BindMode = Store::ModeSave;
    bindAll(store);
    // Save writes the store to settingsPath in the temporary folder.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(std::filesystem::exists(folder + "/ini/[测试]组合框列表.内容")) << "own-file text";
    EXPECT_TRUE(std::filesystem::exists(folder + "/ini/[测试]巧纶按钮读取"));

    // Everything changed, then loaded back from the file by another store.
    edit.SetText(u"别的");
    listBox.SelectIndex(0);
    textBox.SelectByText(u"别的");
    colourBox.SetColour(255);
    check.Checked = 0;
    c.Checked = 0;
    a.Checked = 1;
    button.TagText = u"别的";
    // A second store read from the file, so the restored values come from disk and not from the
    // first store's memory.
    Store loaded;
    loaded.Load(settingsPath, rg_QiaolunPeiZhiLei::LoadWithFallback);
    loaded.CurrentSection = kSection;
    loaded.BindMode = Store::ModeLoad;
    bindAll(loaded);

    EXPECT_EQ(edit.GetText(), CWString(u"/home/用户/图片"));
    EXPECT_EQ(listBox.GetSelectedIndex(), 2);
    EXPECT_EQ(textBox.GetDisplayedText(), names);
    // Loading colour 65280 both sets the colour and selects item 2, whose value it is.
    EXPECT_EQ(colourBox.GetColour(), 65280u);
    EXPECT_EQ(colourBox.GetSelectedIndex(), 2);
    EXPECT_EQ(check.Checked, 1);
    EXPECT_EQ(a.Checked, 0);
    EXPECT_EQ(b.Checked, 0);
    EXPECT_EQ(c.Checked, 1);
    // The button's saved value is its TagText; its caption is left alone.
    EXPECT_EQ(button.TagText, CWString(u"/srv/共享"));
    EXPECT_EQ(button.GetCaption(), CWString(u"读取")) << "the caption is not the value";
}

TEST_F(SettingsBindingTest, MissingKeysLeaveEveryControlAsItIs) {
    Owner owner;
    rg_edit_box edit;
    edit.SetText(u"原文");
    rg_QiaolunZuGeKuang1 listBox;
    listBox.SetItemsText(u"甲\r\n乙");
    listBox.SelectIndex(1);
    ListenToCombo(listBox, owner);
    rg_QiaolunZuGeKuang1 textBox;
    textBox.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    textBox.SelectByText(u"手写");
    rg_QiaolunXuanZhongKuang1 check;
    check.Checked = 1;
    ListenToButton(check, owner);
    rg_QiaolunXuanZhongKuang1 a, b;
    rg_QiaolunXuanZhongKuangChanXuanLei1 group;
    group.AddMember(a);
    group.AddMember(b);
    b.Checked = 1;
    rg_QiaolunAnNiu1 button;
    button.TagText = u"标记";

    store.BindMode = Store::ModeLoad;
    // Every key is given, and none of them exists in the fresh store.
    store.BindEditBox(edit, u"甲");
    store.BindComboBox(listBox, u"乙", 0);
    store.BindComboBox(textBox, u"丙", 1);
    store.BindCheckBox(check, u"丁");
    store.BindRadioGroup(group, u"戊");
    store.BindButtonText(button, u"己", true);

    EXPECT_EQ(edit.GetText(), CWString(u"原文"));
    EXPECT_EQ(listBox.GetSelectedIndex(), 1);
    EXPECT_EQ(textBox.GetDisplayedText(), CWString(u"手写"));
    EXPECT_EQ(check.Checked, 1);
    EXPECT_EQ(a.Checked, 0);
    EXPECT_EQ(b.Checked, 1);
    EXPECT_EQ(button.TagText, CWString(u"标记"));
    EXPECT_TRUE(owner.log.empty()) << "an unchanged control raises nothing";
    EXPECT_EQ(SectionKeys(store), std::vector<CWString>{}) << "loading writes no key";
}

TEST_F(SettingsBindingTest, LoadingRaisesOnlyTheComboBoxSelectionEvent) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    combo.SetItemsText(u"甲\r\n乙\r\n丙");
    combo.SelectIndex(0);
    ListenToCombo(combo, owner);
    rg_QiaolunXuanZhongKuang1 check;
    ListenToButton(check, owner);
    // The keys are written already prefixed, as the binders will build them from 框 and 勾.
    store.SetInt(u"组合框框", 2);
    store.SetBool(u"巧纶选中框勾", true);
    store.BindMode = Store::ModeLoad;
    // Loading index 2 moves the selection from 0 and raises SelectionChanged with the index and
    // the item text.
    store.BindComboBox(combo, u"框", 0);
    store.BindCheckBox(check, u"勾");
    EXPECT_EQ(check.Checked, 1);
    EXPECT_EQ(owner.log, std::vector<std::string>{"SelectionChanged 2 丙"}) << "the check box raises nothing";

    // An index out of range clears the selection; other values of what bind nothing.
    store.SetInt(u"组合框框", 9);
    store.BindComboBox(combo, u"框", 0);
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
    EXPECT_TRUE(combo.GetDisplayedText().IsEmpty());
    store.BindMode = Store::ModeSave;
    // A third argument of 2 is neither index nor text, so a save writes nothing under the key.
    store.BindComboBox(combo, u"别", 2);
    EXPECT_FALSE(store.FindSection(kSection.View())->Contains(u"组合框别"));
}

TEST_F(SettingsBindingTest, RadioGroupChecksTheStoredMemberOnly) {
    struct Row {
        const char* name;
        int stored;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"first", 0, {1, 0, 0}},
        {"last", 2, {0, 0, 1}},
        {"past the members: none", 3, {0, 0, 0}},
        {"negative: none", -1, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        rg_QiaolunXuanZhongKuang1 a, b, c;
        rg_QiaolunXuanZhongKuangChanXuanLei1 group;
        group.AddMember(a);
        group.AddMember(b);
        group.AddMember(c);
        // a and b start checked, so each load must also clear every member it does not check.
        a.Checked = 1;
        b.Checked = 1;
        // The stored index goes under the radio-group prefix plus 组, the key the binder builds
        // from the given 组.
        store.SetInt(u"巧纶选中框单选类组", row.stored);
        store.BindMode = Store::ModeLoad;
        store.BindRadioGroup(group, u"组");
        EXPECT_EQ((std::vector<int>{a.Checked, b.Checked, c.Checked}), row.expected) << row.name;
    }

    // Nothing checked saves 0; an empty group loads nothing.
    rg_QiaolunXuanZhongKuangChanXuanLei1 empty;
    // An empty group saves 0, and loading it changes nothing.
    store.BindMode = Store::ModeSave;
    store.BindRadioGroup(empty, u"空");
    EXPECT_EQ(store.GetInt(u"巧纶选中框单选类空", -9), 0);
    store.BindMode = Store::ModeLoad;
    store.BindRadioGroup(empty, u"空");
    EXPECT_EQ(empty.GetMemberCount(), 0);
}

// ---- Tab control ------------------------------------------------------------------

TEST_F(SettingsBindingTest, TabControlRestoresTheCurrentPageAndRelayouts) {
    // A real shown form, because showing and hiding pages needs windows.
    Panel panel;
    ASSERT_TRUE(panel.CreateForm());
    panel.Show();
    Owner owner;
    rg_QiaolunXuanZeGa6 tab;
    rg_label7 page0, page1;
    tab.PageArea = 1;
    // Only pages 0 and 1 are set; after loading index 1 the checks expect page 1 shown and page 0
    // hidden.
    tab.Pages[0] = &page0;
    tab.Pages[1] = &page1;
    tab.SetTabsText(u"一|二|三");
    tab.TabChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int index) {
            Note(o, "TabChanged " + std::to_string(index));
            return 0;
        },
        owner.receiver);
    ASSERT_TRUE(tab.Create(&panel, 10, 10, 300, 200));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tab.ShownOnce == 1; }, kDeadlineMs));
    ASSERT_EQ(tab.CurrentIndex, 0);

    // The value goes into SettingsStore, and store.BindTabControl reads it there in
    // SettingsStore's mode.
    SettingsStore.SetInt(u"巧纶选择夹页", 1);
    SettingsStore.BindMode = Store::ModeLoad;
    store.BindTabControl(tab, u"页");
    EXPECT_EQ(tab.CurrentIndex, 1);
    ASSERT_TRUE(page1.HasWindow());
    EXPECT_TRUE(page1.IsVisible());
    EXPECT_FALSE(page0.IsVisible());
    EXPECT_EQ(owner.log, std::vector<std::string>{"TabChanged 1"});

    SettingsStore.BindMode = Store::ModeSave;
    // Index 7 is past the three heads, so the save writes -1.
    tab.CurrentIndex = 7;
    SettingsStore.BindTabControl(tab, u"页");
    EXPECT_EQ(SettingsStore.GetInt(u"巧纶选择夹页", 9), -1) << "an index past the heads saves -1";

    // -1 is applied as it is and left to the layout.
    owner.log.clear();
    // Loading -1 sets CurrentIndex to -1 and raises no TabChanged.
    SettingsStore.BindMode = Store::ModeLoad;
    SettingsStore.BindTabControl(tab, u"页");
    EXPECT_EQ(tab.CurrentIndex, -1);
    EXPECT_TRUE(owner.log.empty());
    tab.DestroyWnd();
    panel.DestroyWnd();
}

// ---- Window positions ----------------------------------------------------------------

TEST(WindowPositionText, PrefixCarriesTheScaleAndValuesReadLikeIntegers) {
    // The prefix writes the scale in its shortest decimal form; 0.0000001 is written as 0.
    EXPECT_EQ(settings_binding_detail::WindowPositionPrefix(1.0), CWString(u"窗口位置<DPI1>"));
    EXPECT_EQ(settings_binding_detail::WindowPositionPrefix(1.25), CWString(u"窗口位置<DPI1.25>"));
    EXPECT_EQ(settings_binding_detail::WindowPositionPrefix(1.5), CWString(u"窗口位置<DPI1.5>"));
    EXPECT_EQ(settings_binding_detail::WindowPositionPrefix(0.0000001), CWString(u"窗口位置<DPI0>"));

    struct Row {
        const char* name;
        const char16_t* text;
        bool ok;
        std::vector<int> numbers;
    };
    // Text with no number field fails. Otherwise up to five fields fill Left, Top, Width, Height
    // and State in order, and missing ones are 0. Fields are split on commas and blank ones
    // dropped. Tabs and full-width spaces (U+3000) around a number are trimmed, trailing letters
    // as in 7x are ignored, and a field that is no number reads 0.
    const Row rows[] = {
        {"five", u"1,2,3,4,3", true, {1, 2, 3, 4, 3}},
        {"blank and empty fields dropped", u"10, ,20", true, {10, 20, 0, 0, 0}},
        {"more than five", u"1,2,3,4,0,9", true, {1, 2, 3, 4, 0}},
        {"blanks around", u" -5 ,\u30006\t, 7x,8 ,0", true, {-5, 6, 7, 8, 0}},
        {"not numbers", u"a,b", true, {0, 0, 0, 0, 0}},
        {"empty", u"", false, {}},
        {"separators only", u" , ,", false, {}},
    };
    for (const Row& row : rows) {
        settings_binding_detail::WindowPositionValue v;
        ASSERT_EQ(settings_binding_detail::ParseWindowPosition(CWString(row.text), v), row.ok) << row.name;
        if (row.ok) {
            EXPECT_EQ((std::vector<int>{v.Left, v.Top, v.Width, v.Height, v.State}), row.numbers) << row.name;
        }
    }
}

class WindowPositionTest : public SettingsBindingTest {
protected:
    void Open(Panel& form) {
        // The caption and the placement 30, 40, 500 x 350 in normal state are set before the
        // window exists. The pump lets them take effect before a test reads them.
        form.SetCaption(u"主窗口标题");
        form.SetPlacement({30, 40, 500, 350, kShowNormal});
        ASSERT_TRUE(form.CreateForm());
        form.Show();
        PumpMessages();
    }
    static std::vector<int> PlacementOf(const Panel& form) {
        const WindowPlacement p = form.GetPlacement();
        return {p.Left, p.Top, p.Width, p.Height, p.State};
    }
};

TEST_F(WindowPositionTest, SavesUnderTheScaleOfTheDisplay) {
    Panel form;
    Open(form);
    store.BindMode = Store::ModeSave;
    // A normal window is saved with state 0 under the scale-1 prefix.
    store.BindWindowPosition(form, u"主窗口");
    EXPECT_EQ(store.GetText(u"窗口位置<DPI1>主窗口"), CWString(u"30,40,500,350,0"));

    // At scale 1.25 the prefix changes, so the new placement goes to a separate key and the
    // scale-1 value stays.
    DisplayScale = 1.25;
    form.SetPlacement({60, 70, 400, 300, kShowNormal});
    store.BindWindowPosition(form, u"主窗口");
    EXPECT_EQ(store.GetText(u"窗口位置<DPI1.25>主窗口"), CWString(u"60,70,400,300,0"));
    EXPECT_EQ(store.GetText(u"窗口位置<DPI1>主窗口"), CWString(u"30,40,500,350,0")) << "each scale keeps its own";

    // Once maximised, a bind with an empty key takes the caption as its name, making a third key
    // whose value ends in state 3.
    form.Maximize();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return form.GetShowState() == kShowMaximized; }, kDeadlineMs));
    store.BindWindowPosition(form, CWString());
    EXPECT_EQ(SectionKeys(store).size(), 3u);
    const CWString value = store.GetText(u"窗口位置<DPI1.25>主窗口标题");
    EXPECT_TRUE(value.EndsWith(u",3")) << value.ToUtf8();
    form.DestroyWnd();
}

TEST_F(WindowPositionTest, LoadingMovesMaximisesOrLeavesTheWindow) {
    struct Row {
        const char* name;
        std::optional<const char16_t*> stored;
        bool ctrl;
        std::vector<int> expected;
    };
    // Open's placement, which every skipped restore must leave in place.
    const std::vector<int> unchanged{30, 40, 500, 350, kShowNormal};
    // States 0 and 1 move and size the window, while 2 is ignored. INT_MIN for Left and -1 for
    // Width keep the current values, while Top 77 and Height 333 apply.
    const Row rows[] = {
        {"normal state moves and sizes", u"100,120,420,300,0", false, {100, 120, 420, 300, kShowNormal}},
        {"state 1 counts as normal", u"100,120,420,300,1", false, {100, 120, 420, 300, kShowNormal}},
        {"minimised changes nothing", u"100,120,420,300,2", false, unchanged},
        {"Ctrl held skips the restore", u"100,120,420,300,0", true, unchanged},
        {"missing value", std::nullopt, false, unchanged},
        {"empty value", u"", false, unchanged},
        {"sentinels keep what they stand for", u"-2147483648,77,-1,333,0", false, {30, 77, 500, 333, kShowNormal}},
    };
    for (const Row& row : rows) {
        Panel form;
        Open(form);
        Store s;
        s.CurrentSection = kSection;
        if (row.stored) {
            s.SetText(u"窗口位置<DPI1>主窗口", CWString(*row.stored), false);
        }
        // Read through the key hook installed in SetUp.
        ctrlDown = row.ctrl;
        s.BindMode = Store::ModeLoad;
        s.BindWindowPosition(form, u"主窗口");
        // The pump lets any move be applied before the placement is read.
        PumpMessages();
        EXPECT_EQ(PlacementOf(form), row.expected) << row.name;
        form.DestroyWnd();
    }
    ctrlDown = false;

    // State 3 maximises without taking the stored rectangle.
    Panel form;
    Open(form);
    // State 3 maximises. After Restore the window is back at Open's placement, so 1, 2, 3, 4 were
    // never applied.
    store.SetText(u"窗口位置<DPI1>主窗口", u"1,2,3,4,3", false);
    store.BindMode = Store::ModeLoad;
    store.BindWindowPosition(form, u"主窗口");
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return form.GetShowState() == kShowMaximized; }, kDeadlineMs));
    form.Restore();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return form.GetShowState() == kShowNormal; }, kDeadlineMs));
    EXPECT_EQ(PlacementOf(form), unchanged);
    form.DestroyWnd();
}

TEST_F(WindowPositionTest, StoredMaximisedStateWaitsForTheWindow) {
    store.SetText(u"窗口位置<DPI1>主窗口", u"1,2,3,4,3", false);
    store.BindMode = Store::ModeLoad;

    Panel early;
    // Bound before the window exists: the maximised state is kept and takes effect once the form
    // is created and shown.
    store.BindWindowPosition(early, u"主窗口");
    EXPECT_EQ(early.GetShowState(), kShowMaximized) << "kept before the window exists";
    ASSERT_TRUE(early.CreateForm());
    early.Show();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return early.GetShowState() == kShowMaximized; }, kDeadlineMs));
    early.DestroyWnd();

    Panel hidden;
    ASSERT_TRUE(hidden.CreateForm());
    hidden.Hide();
    ASSERT_FALSE(hidden.IsShownOnScreen());
    // The hidden window gets the maximised state without being shown, and shows maximised later.
    store.BindWindowPosition(hidden, u"主窗口");
    EXPECT_FALSE(hidden.IsShownOnScreen()) << "a hidden window is not shown by the restore";
    EXPECT_EQ(hidden.GetShowState(), kShowMaximized);
    hidden.Show();
    PumpMessages();
    EXPECT_EQ(hidden.GetShowState(), kShowMaximized) << "shown maximised";
    hidden.DestroyWnd();
}

TEST_F(WindowPositionTest, ChildWindowsUseTheirParentsClientArea) {
    Panel form;
    Open(form);
    CWinControl child;
    ASSERT_TRUE(child.Create(&form, 15, 25, 120, 80));
    child.SetCaption(u"子窗口");
    store.BindMode = Store::ModeSave;
    // A child saves its place within the parent's client area, keyed by its own caption.
    store.BindWindowPosition(child, CWString());
    EXPECT_EQ(store.GetText(u"窗口位置<DPI1>子窗口"), CWString(u"15,25,120,80,0"));

    // A blank field is dropped: the numbers read 10, 20, 0, 0, 0.
    store.SetText(u"窗口位置<DPI1>子窗口", u"10, ,20", false);
    store.BindMode = Store::ModeLoad;
    // Loading moves and sizes the child to the numbers as parsed, even to a size of 0 x 0.
    store.BindWindowPosition(child, CWString());
    EXPECT_EQ((std::vector<int>{child.GetLeft(), child.GetTop(), child.GetWidth(), child.GetHeight()}),
              (std::vector<int>{10, 20, 0, 0}));
    form.DestroyWnd();
}

// ---- Menu check marks ---------------------------------------------------------------------

TEST_F(SettingsBindingTest, MenuCheckMarksFollowTheirKeys) {
    rg_CaiChanLei menu;
    // The checks below expect item 20034 to start unchecked and item 20040 checked.
    menu.SetMenuDefinition(u"2\n"
                           u"0\n选项\n选项\n100\n\n\n0\n0\n0\n0\n0\n-1\n"
                           u"1\n总在最前\n总在最前\n20034\n\n\n0\n0\n0\n0\n0\n-1\n"
                           u"1\n回车运算\n回车运算\n20040\n\n\n0\n0\n0\n1\n0\n-1");
    Panel owner;
    owner.SetWindowMenu(&menu);

    store.BindMode = Store::ModeSave;
    store.BindMenuCheck(20034, CWString(), owner);
    store.BindMenuCheck(20040, CWString(), owner);
    // 12345 is not in the menu, so no key is written for it.
    store.BindMenuCheck(12345, CWString(), owner);
    // The keys are listed in the order ForEach visits them.
    EXPECT_EQ(SectionKeys(store), (std::vector<CWString>{CWString(u"菜单回车运算"), CWString(u"菜单总在最前")}))
        << "an item the menu lacks stores nothing";
    EXPECT_FALSE(store.GetBool(u"菜单总在最前", true));
    EXPECT_TRUE(store.GetBool(u"菜单回车运算", false));

    // The caption changes, but the key cached from the first caption is still used on load.
    menu.SetCaption(20034, u"置顶");
    store.SetBool(u"菜单总在最前", true);
    store.SetBool(u"菜单回车运算", false);
    store.BindMode = Store::ModeLoad;
    store.BindMenuCheck(20034, CWString(), owner);
    store.BindMenuCheck(20040, CWString(), owner);
    EXPECT_TRUE(menu.IsChecked(20034)) << "the first caption's key stays";
    EXPECT_FALSE(menu.IsChecked(20040));

    // A missing key keeps the mark; a given key is prefixed too.
    store.BindMenuCheck(20040, u"另存", owner);
    EXPECT_FALSE(menu.IsChecked(20040));
    store.SetBool(u"菜单另存", true);
    store.BindMenuCheck(20040, u"另存", owner);
    EXPECT_TRUE(menu.IsChecked(20040));

    // This form has no menu set, so binding through it leaves the other menu's marks alone.
    Panel menuless;
    store.BindMenuCheck(20034, CWString(), menuless);
    EXPECT_TRUE(menu.IsChecked(20034)) << "an owner without a menu binds nothing";
}

} // namespace
